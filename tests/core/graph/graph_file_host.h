#pragma once
// A recording host that really saves: graph files go through a file storage.

#include "app_shell/storage.h"
#include "graph_fixture.h"

namespace korval::test {

class FileGraphHost : public RecordingGraphHost {
public:
    using RecordingGraphHost::RecordingGraphHost;
    void save_graph(const QString& key) override { GraphData::save_graph(key); }
    AbstractStorage* storage() override { return &file_storage; }
    FileStorage file_storage;
};

}  // namespace korval::test
