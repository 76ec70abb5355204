// Graph files: the document's layout on disk, loading back, shape checks, undo and atomic writes.

#include "graph_file_host.h"

#include "common/json_document.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <set>
#include <sys/resource.h>

namespace korval::test {
namespace {

// Each test gets a file-backed host over its own settings store and a scratch folder; add gives
// every node a position, a type and a grouped flag in meta, and an "Описание" data entry that the
// workbook test reads back.
class GraphFileTest : public ::testing::Test {
protected:
    SettingsStore store;
    FileGraphHost graph{store.view()};
    ScratchDir dir;

    ModifiedNode* add(FileGraphHost& host, const QString& name, Position position, const char* type = "Документ",
                      bool grouped = false) {
        NodeInit init;
        init.position = position;
        init.meta = ordered_json{{"type", type}, {"grouped", grouped}};
        init.data = ordered_json{{"Описание", "узел " + name.toStdString()}};
        return host.add_node(name, std::move(init));
    }
    // Node names in the graph's iteration order, used to check that loading keeps the saved order.
    static QStringList order(const GraphData& host) {
        QStringList names;
        for (const auto& [name, entry] : host.graph().nodes()) names.push_back(name);
        return names;
    }
    // A group made before its members, so that graph order puts the members after other nodes.
    void build_grouped_graph() {
        add(graph, "ИНН ЮЛ (2)", {10, 20}, "ИНН ЮЛ", true);
        add(graph, "7701", {1, 2}, "ИНН ЮЛ");
        add(graph, "Договор.docx", {-5.5, 7.25});
        add(graph, "7702", {3, 4}, "ИНН ЮЛ");
        graph.add_edge("Договор.docx", "7701", QStringLiteral("ИНН ЮЛ: 7701"));
        graph.add_edge("Договор.docx", "7702");
        // Each member is registered with the neighbours it has at that moment, flagged as in a
        // group and hidden, so only the group and the document stay visible.
        for (const QString member : {"7701", "7702"}) {
            graph.add_group_member("ИНН ЮЛ (2)", member, graph.get_node_neighbors(member));
            graph.get_node(member)->set_in_group(true);
            graph.hide_node(member);
        }
        graph.add_edge("ИНН ЮЛ (2)", "Договор.docx");
    }
};

TEST_F(GraphFileTest, SaveAndLoadKeepOrderVisibilityPositionsLinksAndMembers) {
    build_grouped_graph();
    graph.move_on_canvas("Договор.docx", {100, 200});
    const QString path = dir.file("схема.json");
    graph.save_graph(path);

    // Read back as JSON through the same storage, so the layout on disk can be inspected.
    const ordered_json document = graph.file_storage.load(path.toStdString());
    // The file is written straight from the model; it is the text of the document to_dict builds.
    EXPECT_EQ(read_file(path).toStdString(), dump_ascii(graph.to_dict()));
    QStringList written;
    for (const auto& item : document["nodes"].items()) written.push_back(QString::fromStdString(item.key()));
    // Built in the order group, 7701, document, 7702, the file lists the hidden members right
    // after their group and the document last.
    EXPECT_EQ(written, (QStringList{"ИНН ЮЛ (2)", "7701", "7702", "Договор.docx"})) << "members right after their group";
    EXPECT_EQ(document["nodes"]["Договор.docx"]["position"], ordered_json::array({100.0, 200.0}))
        << "the canvas position is saved";
    // Only visible nodes are listed, so the hidden members are absent.
    EXPECT_EQ(document["visualized"], ordered_json::array({"ИНН ЮЛ (2)", "Договор.docx"}));

    FileGraphHost loaded{store.view()};
    // A fresh host over the same settings, so everything checked below comes from the file.
    ASSERT_TRUE(loaded.open_existing_graph(path));
    EXPECT_EQ(loaded.statuses().back().text, "Данные загружены");
    EXPECT_EQ(order(loaded), written);
    EXPECT_TRUE(loaded.is_visible("ИНН ЮЛ (2)"));
    EXPECT_TRUE(loaded.is_visible("Договор.docx"));
    EXPECT_FALSE(loaded.is_visible("7701"));
    EXPECT_FALSE(loaded.is_visible("7702"));
    for (const auto& [name, entry] : graph.graph().nodes()) {
        const ModifiedNode* copy = loaded.get_node(name);
        ASSERT_NE(copy, nullptr) << name.toStdString();
        EXPECT_EQ(copy->data(), entry.value.data()) << name.toStdString();
        EXPECT_EQ(copy->meta(), entry.value.meta()) << name.toStdString();
    }
    // A hidden member keeps its original position, and the document keeps the one it was moved to.
    EXPECT_EQ(loaded.get_node("7702")->position(), (Position{3, 4}));
    EXPECT_EQ(loaded.get_node("Договор.docx")->position(), (Position{100, 200}));
    // Group membership is rebuilt along with the nodes, in both directions.
    EXPECT_EQ(loaded.existing_members("ИНН ЮЛ (2)"), (QStringList{"7701", "7702"}));
    EXPECT_EQ(loaded.group_of("7701"), loaded.get_node("ИНН ЮЛ (2)"));
    EXPECT_EQ(loaded.graph().edge_count(), graph.graph().edge_count());
    EXPECT_EQ(loaded.get_edge_data("Договор.docx", "7701"), graph.get_edge_data("Договор.docx", "7701"));
    EXPECT_TRUE(loaded.graph().has_edge("ИНН ЮЛ (2)", "Договор.docx"));
}

TEST_F(GraphFileTest, FileIsAsciiWithEscapesAndSetsBecomeArrays) {
    add(graph, "Иван 😀", {0, 0});
    add(graph, "b", {0, 0});
    // A std::set becomes a JSON array in the set's sorted order, so "a" is written before "я".
    ordered_json data = {{"INNER_NODES", std::set<std::string>{"я", "a"}}};
    graph.add_edge("Иван 😀", "b", std::nullopt, data);
    const QString path = dir.file("g.json");
    graph.save_graph(path);

    const QByteArray bytes = read_file(path);
    for (const char c : bytes) ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "only ASCII on disk";
    EXPECT_TRUE(bytes.contains("\"\\u0418\\u0432\\u0430\\u043d \\ud83d\\ude00\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"INNER_NODES\":[\"a\",\"\\u044f\"]")) << bytes.toStdString();

    FileGraphHost loaded{store.view()};
    ASSERT_TRUE(loaded.open_existing_graph(path));
    // The escapes decode back to the original names, in the original order.
    EXPECT_EQ(order(loaded), (QStringList{"Иван 😀", "b"}));
}

TEST_F(GraphFileTest, WrongShapesAreReportedAndChangeNothing) {
    add(graph, "остается", {1, 1});
    // One valid node, reused so that each case below has a single defect of shape.
    const ordered_json node = {{"content", {{"meta", ordered_json::object()}, {"data", ordered_json::object()}}},
                               {"position", {0, 0}}};
    const std::vector<std::pair<const char*, ordered_json>> cases = {
        {"no visualized", {{"nodes", ordered_json::object()}, {"edges", ordered_json::array()}}},
        {"no nodes", {{"edges", ordered_json::array()}, {"visualized", ordered_json::array()}}},
        {"not an object", ordered_json::array({1, 2})},
        {"nodes as a list", {{"nodes", ordered_json::array()}, {"edges", ordered_json::array()}, {"visualized", ordered_json::array()}}},
        {"node without content", {{"nodes", {{"x", {{"position", {0, 0}}}}}}, {"edges", ordered_json::array()}, {"visualized", ordered_json::array()}}},
        {"position as text", {{"nodes", {{"x", {{"content", node["content"]}, {"position", "0,0"}}}}}, {"edges", ordered_json::array()}, {"visualized", ordered_json::array()}}},
        {"edge with one end", {{"nodes", {{"x", node}}}, {"edges", {{{"edge", {"x"}}, {"data", ordered_json::object()}}}}, {"visualized", ordered_json::array()}}},
    };
    // Each case must fail, report the structure status, and leave the earlier node in place and
    // visible, so no case replaces part of the graph.
    for (const auto& [label, document] : cases) {
        EXPECT_FALSE(graph.load_graph(document)) << label;
        EXPECT_EQ(graph.statuses().back().text, "Данные имеет некорректную структуру") << label;
        EXPECT_EQ(order(graph), QStringList{"остается"}) << label;
        EXPECT_TRUE(graph.is_visible("остается")) << label;
    }
}

TEST_F(GraphFileTest, UnreadableFilesLeaveTheGraphAndEmptyOnesSayNoSave) {
    add(graph, "остается", {1, 1});
    const QString broken = dir.file("broken.json");
    write_file(broken, "{\"nodes\": {");
    const QString empty = dir.file("empty.json");
    write_file(empty, "{}");
    // Nested far too deep for any recursive walk: refused while reading, the program lives on.
    const QString deep = dir.file("deep.json");
    // 100000 nested brackets inside a node's data; the file must fail to load without bringing the
    // process down.
    write_file(deep, "{\"nodes\": {\"a\": {\"content\": {\"data\": {\"x\": " + QByteArray(100000, '[') +
                         QByteArray(100000, ']') + "}}}}, \"edges\": [], \"visualized\": []}");
    const std::size_t statuses = graph.statuses().size();

    EXPECT_FALSE(graph.open_existing_graph(deep));
    EXPECT_FALSE(graph.open_existing_graph(broken));
    EXPECT_FALSE(graph.open_existing_graph(dir.file("missing.json")));
    // These three failures add no status, unlike a wrong shape or an empty file.
    EXPECT_EQ(graph.statuses().size(), statuses) << "a storage failure is only logged";
    EXPECT_EQ(order(graph), QStringList{"остается"});

    // "{}" parses but holds nothing, which is reported as no earlier save rather than as a wrong
    // structure.
    EXPECT_FALSE(graph.open_existing_graph(empty));
    EXPECT_EQ(graph.statuses().back().text, "Нет предыдущего сохранения");
    EXPECT_EQ(order(graph), QStringList{"остается"});
}

TEST_F(GraphFileTest, UndoReturnsToTheStateAfterThePreviousAction) {
    // Autosaves go under a scratch file key; end_action records a step, and open_autosave_graph
    // reloads the state saved after the step before the last one.
    graph.set_autosave_key(dir.file("temp_1.json"));
    graph.open_autosave_graph();
    EXPECT_EQ(graph.statuses().back().text, "Нет предыдущего сохранения") << "nothing saved yet";

    add(graph, "первый", {1, 1});
    graph.end_action("1");
    // After a single action there is no earlier state, so nothing loads and "первый" stays.
    graph.open_autosave_graph();
    EXPECT_EQ(graph.statuses().back().text, "Нет предыдущего сохранения") << "no action before the first";
    EXPECT_EQ(order(graph), QStringList{"первый"});

    add(graph, "второй", {2, 2});
    graph.add_edge("первый", "второй");
    graph.end_action("2");
    // Undoing action 2 reloads the state saved after action 1, so "второй" and its edge are gone.
    graph.open_autosave_graph();
    EXPECT_EQ(graph.statuses().back().text, "Данные загружены");
    EXPECT_EQ(order(graph), QStringList{"первый"}) << "the last action is undone";
    EXPECT_TRUE(graph.is_visible("первый"));

    graph.open_autosave_graph();
    EXPECT_EQ(graph.statuses().back().text, "Нет предыдущего сохранения") << "one step only";
    EXPECT_EQ(order(graph), QStringList{"первый"});

    graph.clear_autosave();
    // Clearing removes every file the autosave wrote, leaving the folder empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A write that fails half-way (the file size limit stands in for a full disk) keeps the old file.
TEST_F(GraphFileTest, FailedWriteKeepsThePreviousFile) {
    add(graph, "старый", {0, 0});
    const QString path = dir.file("g.json");
    graph.save_graph(path);
    const QByteArray before = read_file(path);
    // The 200 long-named nodes make the next file far larger than the 100-byte margin allowed
    // below.
    for (int i = 0; i < 200; ++i) add(graph, QString("узел с длинным именем %1").arg(i), {0, 0});

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process, as POSIX specifies.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // The soft limit is the old file's size plus 100 bytes, so the larger new content cannot be
    // written in full.
    small.rlim_cur = static_cast<rlim_t>(before.size() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    graph.save_graph(path);
    // The limit and the handler are restored before the checks, so the last save below runs
    // without the limit.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    // The failed save leaves the old bytes untouched.
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"g.json"}) << "no temporary file left";
    graph.save_graph(path);
    EXPECT_GT(read_file(path).size(), before.size()) << "the next write succeeds";
}

// One column per node (per member of a group), the node on top and its neighbours below.
TEST_F(GraphFileTest, WorkbookHasAColumnPerNodeWithItsNeighbours) {
    build_grouped_graph();
    const QString path = dir.file("схема.xlsx");
    // With the group selected, its two members are the columns: the first row holds each member's
    // name and data, and the second holds the document linked to both.
    graph.select({"ИНН ЮЛ (2)"});
    graph.save_graph_to_excel(path);
    const QStringList rows = sheet_rows(path);
    ASSERT_EQ(rows.size(), 2) << rows.join(" / ").toStdString();
    const QStringList top = rows[0].split('|');
    ASSERT_EQ(top.size(), 2);
    // A cell starts with the node name, followed by its data lines, here the Описание entry.
    EXPECT_TRUE(top[0].startsWith("7701\nОписание: узел 7701\n")) << top[0].toStdString();
    EXPECT_TRUE(top[1].startsWith("7702\n"));
    EXPECT_TRUE(rows[1].startsWith("Договор.docx\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"схема.xlsx"}) << "no temporary file left";

    // With nothing selected every node is written, and the group again appears as its two members.
    graph.select({});
    graph.save_graph_to_excel(path);
    const QStringList all = sheet_rows(path);
    ASSERT_EQ(all.size(), 3) << "the document's neighbours: both members, once each";
    EXPECT_EQ(all[0].split('|').size(), 5) << "the group's two members, then 7701, the document and 7702";
}

// A picture delivered as bytes becomes "img<n>.png" in the temporary folder.
TEST_F(GraphFileTest, IconBytesAreWrittenAsPng) {
    const QByteArray old_temp = qgetenv("KORVAL_TEMP_PATH");
    // The temporary folder points at the scratch folder only while the two nodes are added;
    // afterwards it is restored or unset.
    qputenv("KORVAL_TEMP_PATH", dir.path().toUtf8());
    // A 1 × 1 24-bit BMP.
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0x20, 0x40, 0x80, 0};
    NodeInit init;
    // Binary ICON data is decoded and written out as a PNG, and the entry then holds that file's
    // path instead of the bytes.
    init.data = {{"ICON", ordered_json::binary(std::vector<std::uint8_t>(std::begin(bmp), std::end(bmp)))}};
    ModifiedNode* node = graph.add_node("с картинкой", std::move(init));
    NodeInit broken;
    broken.data = {{"ICON", ordered_json::binary(std::vector<std::uint8_t>{1, 2, 3})}};
    ModifiedNode* without = graph.add_node("без картинки", std::move(broken));
    if (old_temp.isNull()) qunsetenv("KORVAL_TEMP_PATH");
    else qputenv("KORVAL_TEMP_PATH", old_temp);

    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data()["ICON"], dir.file("img0.png").toStdString());
    EXPECT_TRUE(read_file(dir.file("img0.png")).startsWith("\x89PNG"));
    EXPECT_FALSE(without->data().contains("ICON")) << "bytes that are no picture are dropped";
    // The index reads 2 after two binary icons, though only img0.png was written.
    EXPECT_EQ(graph.file_index(), 2);
}

}  // namespace
}  // namespace korval::test
