#pragma once
// Prepared statements of a Zenrol connection kept by their text for the next
// call with the same text. The writers send the same few statements once per
// pupil and lesson; parsing each anew (and, on a server, a round trip for
// every prepare) costs more than running it.
//
// A call leases the kept statement for its text; while that one is in use
// further up the stack (a nested call with the same text) the call gets a
// statement of its own. When a lease ends, `done` runs on the statement
// (reset, or closing the cursor), so no read stays open between calls.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kib {

template <class Statement>
class KeptStatements {
  struct Kept {
    explicit Kept(Statement s) : statement(std::move(s)) {}
    Statement statement;
    bool inUse = false;
  };

 public:
  using Prepare = std::function<Statement()>;
  using Done = std::function<void(Statement&)>;

  // Enough for every statement of one transfer; texts built per call (lists
  // of IDs) push the oldest out instead of growing the cache.
  static constexpr qsizetype kCapacity = 32;

  class Lease {
   public:
    // `prepare` runs only when no statement of that text is free; it may
    // throw, and nothing is kept then. Without `keep` the call prepares a
    // statement of its own that ends with the lease.
    Lease(KeptStatements& cache, const QString& sql, const Prepare& prepare, Done done, bool keep = true)
        : m_done(std::move(done)) {
      auto it = cache.m_kept.constFind(sql);
      if (!keep || (it != cache.m_kept.cend() && (*it)->inUse)) {
        m_own.emplace(prepare());
        return;
      }
      if (it == cache.m_kept.cend()) {
        auto kept = std::make_shared<Kept>(prepare());
        if (cache.m_order.size() >= kCapacity) cache.m_kept.remove(cache.m_order.takeFirst());
        cache.m_order << sql;
        it = cache.m_kept.insert(sql, std::move(kept));
      }
      m_kept = *it;
      m_kept->inUse = true;
    }
    ~Lease() {
      if (m_done) m_done(**this);
      if (m_kept) m_kept->inUse = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Statement& operator*() { return m_kept ? m_kept->statement : *m_own; }
    Statement* operator->() { return &**this; }

   private:
    // Shared, so a statement the cache drops while it is leased lives on
    // until the lease ends.
    std::shared_ptr<Kept> m_kept;
    std::optional<Statement> m_own;
    Done m_done;
  };

  // Before the connection closes (a kept statement holds on to it), or when
  // the statements may no longer be valid.
  void clear() {
    m_kept.clear();
    m_order.clear();
  }
  qsizetype size() const { return m_kept.size(); }

 private:
  QHash<QString, std::shared_ptr<Kept>> m_kept;
  QStringList m_order;  // oldest first
};

}  // namespace kib
