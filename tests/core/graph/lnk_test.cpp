// The shell-link reader on links built byte by byte, whole and damaged.

#include "graph/shell_link.h"
#include "lnk_builder.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

TEST(ShellLink, ResolvesWorkingDirectoryJoinedWithRelativePath) {
    const QByteArray bytes = shell_link_bytes("..\\Документы\\отчет.docx", "C:\\Users\\me\\Desktop");
    const ShellLink link = read_shell_link(bytes);
    EXPECT_EQ(link.relative_path.value_or(""), "..\\Документы\\отчет.docx");
    EXPECT_EQ(link.working_dir.value_or(""), "C:\\Users\\me\\Desktop");
    EXPECT_EQ(link.local_path.value_or(""), "C:\\Base\\x.txt");
    EXPECT_EQ(shell_link_target(link), "C:/Users/me/Документы/отчет.docx");

    struct Case {
        const char* relative;
        const char* working;
        const char* folder;
        const char* target;
    };
    const Case cases[] = {
        {"D:\\abs\\file.txt", "C:\\ignored", "", "D:/abs/file.txt"},
        {"sub\\file.txt", "", "/links", "/links/sub/file.txt"},
        {"", "", "", "C:/Base/x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell_link_target(read_shell_link(shell_link_bytes(c.relative, c.working)), c.folder), c.target)
            << c.relative;
}

TEST(ShellLink, DamagedLinksFailCleanly) {
    const QByteArray bytes = shell_link_bytes("..\\a.txt", "C:\\w");
    // The working directory's string ends the link, so every strict prefix, down to zero bytes,
    // lacks some part the reader needs and must throw.
    for (int length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(read_shell_link(bytes.left(length)), ShellLinkError) << "truncated to " << length;

    QByteArray wrong_class = bytes;
    // Byte 5 lies inside the 16-byte class identifier at offsets 4 to 19, so the header no longer
    // names a shell link.
    wrong_class[5] = 0x7F;
    EXPECT_THROW(read_shell_link(wrong_class), ShellLinkError);

    // The local base path's offset points past the link information.
    QByteArray bad_offset = bytes;
    // 76 header bytes, the ID list's 2-byte size and its 6 bytes put the link information at 84;
    // offset 16 in it holds the local base path's offset, whose low byte 0x7F (127) exceeds the
    // block's size of 28 + 16 + 9 + 6 = 59.
    const int info = 76 + 2 + 6;
    bad_offset[info + 16] = static_cast<char>(0x7F);
    EXPECT_THROW(read_shell_link(bad_offset), ShellLinkError);

    // A string count far beyond the end.
    QByteArray long_count = bytes;
    // From the end, back over the working directory ("C:\w": count plus 4 UTF-16 units) and the
    // relative path ("..\a.txt": count plus 8), lands on the relative path's count field, here set
    // to 65535.
    const int relative_at = bytes.size() - (2 + 2 * 8) - (2 + 2 * 4);
    long_count[relative_at] = static_cast<char>(0xFF);
    long_count[relative_at + 1] = static_cast<char>(0xFF);
    EXPECT_THROW(read_shell_link(long_count), ShellLinkError);

    EXPECT_THROW(shell_link_target(ShellLink{}), ShellLinkError) << "a link without a target";
}

}  // namespace
}  // namespace korval::test
