// Graph files: opened as the window opens them (shape checks, nodes, links, groups), then saved and
// opened again.
#include "app_shell/settings_constants.h"
#include "app_shell/storage.h"
#include "graph/daemon_graph.h"
#include "fuzz_support.h"

#include <QTemporaryDir>

#include <exception>

namespace {

QTemporaryDir* g_dir = nullptr;

// Default settings, every choice list standing for its first item as after loading.
struct Settings {
    nlohmann::ordered_json values = korval::default_settings();
    nlohmann::ordered_json fields = korval::default_fields();
    nlohmann::ordered_json custom_types = nlohmann::ordered_json::object();
    Settings() {
        for (auto& item : values.items())
            if (!korval::is_special_setting(item.key()) && item.value().is_array() && !item.value().empty())
                item.value() = nlohmann::ordered_json(item.value().front());
    }
    korval::GraphSettings view() { return korval::GraphSettings(values, fields, custom_types); }
};

class FileGraph : public korval::DaemonGraph {
public:
    using DaemonGraph::DaemonGraph;
    korval::AbstractStorage* storage() override { return &m_storage; }

private:
    korval::FileStorage m_storage;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = korval::fuzz::input_file(data, size, ".json");
    try {
        Settings settings;
        FileGraph graph(settings.view());
        if (!graph.open_existing_graph(path))
            return 0;
        const QString saved = g_dir->filePath("saved.json");
        graph.save_graph(saved);
        FileGraph again(settings.view());
        again.open_existing_graph(saved);
    } catch (const std::exception&) {
        // The graph keeps its state and the window shows the failure; only crashes count here.
    }
    return 0;
}
