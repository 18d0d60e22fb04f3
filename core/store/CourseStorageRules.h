#pragma once
// The course administration window as the storage rules of the course query
// see it: while it is open it shows the pupils assigned to the current
// course, and the rules ask it to refresh that list whenever the current
// course row changes or is written. The window registers itself for its
// lifetime; without one the rules skip the call.

class IKibKurseFenster {
 public:
  virtual ~IKibKurseFenster() = default;
  virtual void ShowKursBelegung() = 0;
};

// The open course administration window; null while it is closed.
extern IKibKurseFenster* KibKurseFenster;

class TKibKurseFensterRegistration {
 public:
  explicit TKibKurseFensterRegistration(IKibKurseFenster* fenster) : m_previous(KibKurseFenster) {
    KibKurseFenster = fenster;
  }
  ~TKibKurseFensterRegistration() { KibKurseFenster = m_previous; }
  TKibKurseFensterRegistration(const TKibKurseFensterRegistration&) = delete;
  TKibKurseFensterRegistration& operator=(const TKibKurseFensterRegistration&) = delete;

 private:
  IKibKurseFenster* m_previous;
};
