#pragma once
// Cancel-and-progress of one long run. The interface thread asks for a stop; the threads doing the
// work look at the request between documents and report how far they are.

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace korval {

// Thrown by the work itself when it sees the stop request; the caller turns it into "cancelled".
class RunCancelled : public std::runtime_error {
public:
    RunCancelled() : std::runtime_error("the run was cancelled") {}
};

class RunControl {
public:
    // (items done, items in all, the item just done); called on the working threads, one at a time.
    using Progress = std::function<void(int, int, const QString&)>;

    void cancel() noexcept { m_cancelled.store(true); }
    bool cancelled() const noexcept { return m_cancelled.load(); }
    void throw_if_cancelled() const {
        if (cancelled()) throw RunCancelled();
    }

    void set_progress(Progress progress) {
        std::lock_guard lock(m_mutex);
        m_progress = std::move(progress);
    }
    void report(int done, int total, const QString& item) const {
        std::lock_guard lock(m_mutex);
        if (m_progress) m_progress(done, total, item);
    }

private:
    std::atomic_bool m_cancelled{false};
    mutable std::mutex m_mutex;
    Progress m_progress;
};

}  // namespace korval
