#pragma once
// A minimal observer: slots are called in connection order; a slot that fails is reported on
// standard output and the next one still runs.

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace korval {

template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;
    using Connection = std::size_t;

    // Appends a slot; an empty function is refused. The name is used in failure reports.
    Connection connect(Slot slot, std::string name = "slot") {
        if (!slot) throw std::invalid_argument("Slot must be a callable function.");
        const Connection id = ++m_last;
        m_slots.push_back({id, std::move(name), std::move(slot)});
        return id;
    }

    // Removes the slot when it is connected; otherwise does nothing.
    void disconnect(Connection connection) {
        std::erase_if(m_slots, [&](const Entry& e) { return e.id == connection; });
    }

    void emit(Args... args) const {
        const auto slots = m_slots;  // a slot may connect or disconnect while we run
        for (const auto& entry : slots) {
            try {
                entry.slot(args...);
            } catch (const std::exception& e) {
                report(entry.name, e.what());
            } catch (...) {
                report(entry.name, "unknown error");
            }
        }
    }

    std::size_t size() const { return m_slots.size(); }

private:
    struct Entry {
        Connection id;
        std::string name;
        Slot slot;
    };

    static void report(const std::string& name, const std::string& what) {
        const std::string line = "Error calling slot " + name + ": " + what + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    std::vector<Entry> m_slots;
    Connection m_last = 0;
};

}  // namespace korval
