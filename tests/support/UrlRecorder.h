#pragma once
// Takes the place of the desktop while it lives: every file address that
// QDesktopServices would hand to the desktop is recorded instead of opened,
// so no test starts a browser. The handler is removed when the recorder
// ends, also when a test stops early.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kibtest {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  UrlRecorder(const UrlRecorder&) = delete;
  UrlRecorder& operator=(const UrlRecorder&) = delete;

  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

}  // namespace kibtest
