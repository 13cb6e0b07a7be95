// Port.txt: reading what the program and users write, writing exactly what it reads back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/serial/PortFile.h"

namespace fs = std::filesystem;
using kalmio::ParsePortText;

TEST(PortFile, ReadsTheFirstLinesLeadingNumber)
{
    // Only the first line counts, and leading blanks or tabs are skipped. A first line with no
    // number, such as "abc" or an empty line before " 5 ", gives 0, while an empty text gives
    // nothing. Halves round to even (2.5 to 2, 3.5 to 4, 254.5 to 254). An exponent with e is read
    // (1e1 is 10), but a d or a comma ends the number. Results outside 0 to 255, or too large to
    // read, give nothing.
    const struct { const char* text; std::optional<int> port; } cases[] = {
        {" 3 \r\n", 3},        {" 3\r\n", 3},         {" 12 \r\n", 12},  {"12", 12},
        {"  7 trailing\r\n", 7}, {"\t4\r\n", 4},       {" 2.5 \r\n", 2},  {" 3.5 \r\n", 4},
        {"1e1\r\n", 10},       {"abc\r\n", 0},        {"\r\n 5 \r\n", 0}, {" 255 \r\n", 255},
        {" 256 \r\n", std::nullopt}, {" -1 \r\n", std::nullopt}, {"", std::nullopt}, {" 1 2 \r\n", 1},
        {"1e999\r\n", std::nullopt}, {" 4,5 \r\n", 4},  {"3d0\r\n", 3},  {" 254.5 \r\n", 254},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePortText(c.text), c.port) << '"' << c.text << '"';
}

class PortFileFolder : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders; TearDown removes the folder with everything in it.
    fs::path dir = fs::temp_directory_path() / ("kalmio-port-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Reads in binary so that the carriage return and line feed are compared exactly; opening
    // through a link reads the file it points to.
    std::string Bytes() const
    {
        std::ifstream in(dir / "Port.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// A one-digit port gives five bytes (a blank, the digit, a blank, CR LF) and twelve gives six; no
// Port.txt.new is left beside the file afterwards.
TEST_F(PortFileFolder, WritesFiveBytesAndReadsThemBack)
{
    std::string error;
    ASSERT_TRUE(kalmio::WritePortFile(dir, 3, &error)) << error;
    EXPECT_EQ(Bytes(), std::string(" 3 \r\n"));
    EXPECT_EQ(kalmio::ReadPortFile(dir), 3);
    ASSERT_TRUE(kalmio::WritePortFile(dir, 12, &error));
    EXPECT_EQ(Bytes(), std::string(" 12 \r\n"));
    EXPECT_EQ(kalmio::ReadPortFile(dir), 12);
    EXPECT_FALSE(fs::exists(dir / "Port.txt.new"));
}

TEST_F(PortFileFolder, MissingFileAndFailuresAreReported)
{
    EXPECT_EQ(kalmio::ReadPortFile(dir), std::nullopt);
    std::string error;
    // 300 is refused with an error that names Port.txt, and, as checked at the end, neither
    // failure creates a Port.txt.
    EXPECT_FALSE(kalmio::WritePortFile(dir, 300, &error));
    EXPECT_NE(error.find("Port.txt"), std::string::npos);
    EXPECT_FALSE(kalmio::WritePortFile(dir / "no-such-folder", 1, &error));
    // The error joins the full path with the system's reason for the failed save.
    EXPECT_EQ(error, "The file " + (dir / "no-such-folder" / "Port.txt").string() +
                         " could not be saved: No such file or directory.");
    EXPECT_FALSE(fs::exists(dir / "Port.txt"));
}

TEST_F(PortFileFolder, WrittenThroughTheFileWriter)
{
    // A link to a port file kept elsewhere stays a link; nothing is left beside the file.
    fs::create_directories(dir / "shared");
    // The link is relative, so it resolves to dir/shared/Port.txt; after the write, dir holds only
    // the link and shared, and shared holds only the written file.
    fs::create_symlink("shared/Port.txt", dir / "Port.txt");
    std::string error;
    ASSERT_TRUE(kalmio::WritePortFile(dir, 7, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "Port.txt")));
    EXPECT_EQ(Bytes(), std::string(" 7 \r\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator{}), 1);
}

#include "FakeHost.h"
#include "core/serial/ComPorts.h"

// The start-up read: Port.txt, else a port file the user points to; nothing usable keeps
// the port there was.
TEST_F(PortFileFolder, StartUpReadFallsBackToTheChosenFile)
{
    const auto write = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
    kalmio::test::FakeHost host;
    write(dir / "Port.txt", " 12\r\n");
    auto r = kalmio::Lese_ComPort(host, dir);
    EXPECT_EQ(r.Port, 12);
    EXPECT_TRUE(r.FromPortFile);
    EXPECT_TRUE(host.dialogs.empty());

    // Unusable Port.txt contents ask for a file; which one decides.
    write(dir / "other.txt", " 5 \r\n");
    write(dir / "bad.txt", "COM5\r\n");
    // Each Port.txt here reads as no port or as one the program does not take (0, 17, 300, none),
    // so exactly one file dialog opens. The chosen file then decides: other.txt gives 5, while a
    // file holding COM5, a missing file or no choice give none. FromPortFile stays false even when
    // the chosen file gives 5.
    const struct { const char* portTxt; std::optional<std::string> chosen; std::optional<int> port; } cases[] = {
        {" 0 \r\n", (dir / "other.txt").string(), 5},
        {" 17 \r\n", (dir / "other.txt").string(), 5},
        {"", std::nullopt, std::nullopt},
        {" 300 \r\n", (dir / "bad.txt").string(), std::nullopt},
        {"x", (dir / "missing.txt").string(), std::nullopt},
    };
    for (const auto& c : cases) {
        write(dir / "Port.txt", c.portTxt);
        host.dialogs.clear();
        // FakeHost answers the next file dialog with this path; nullopt gives it none.
        host.dialogPaths = {c.chosen};
        r = kalmio::Lese_ComPort(host, dir);
        EXPECT_EQ(r.Port, c.port) << c.portTxt;
        EXPECT_FALSE(r.FromPortFile);
        ASSERT_EQ(host.dialogs.size(), 1u);
        EXPECT_EQ(host.dialogs[0].Filter, "Port File (*.txt)|*.txt|");
        EXPECT_EQ(host.dialogs[0].InitDir, dir.string());
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PortFileFolder, ANamedPipeIsNeitherWaitedOnNorWrittenInto)
{
    // Nobody writes into the pipe: reading it as a file would wait for good.
    ASSERT_EQ(::mkfifo((dir / "Port.txt").c_str(), 0644), 0);
    // ReadPortFile treats a FIFO at Port.txt like an unusable file and gives no port.
    EXPECT_EQ(kalmio::ReadPortFile(dir), std::nullopt);

    // At start-up it counts as an unusable Port.txt, and a pipe chosen instead gives no port.
    kalmio::test::FakeHost host;
    host.dialogPaths = {(dir / "Port.txt").string()};
    const auto r = kalmio::Lese_ComPort(host, dir);
    EXPECT_EQ(r.Port, std::nullopt);
    EXPECT_EQ(host.dialogs.size(), 1u);

    std::string error;
    // Writing refuses anything but a regular file and leaves the FIFO in place; Speichere_ComPort
    // then shows the same text through the host.
    EXPECT_FALSE(kalmio::WritePortFile(dir, 3, &error));
    EXPECT_EQ(error, "The file " + (dir / "Port.txt").string() + " could not be saved: it is not a regular file.");
    EXPECT_TRUE(fs::is_fifo(dir / "Port.txt"));
    EXPECT_FALSE(kalmio::Speichere_ComPort(host, dir, 3));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, error);
}

TEST_F(PortFileFolder, StoringReportsFailuresThroughTheHost)
{
    kalmio::test::FakeHost host;
    EXPECT_TRUE(kalmio::Speichere_ComPort(host, dir, 3));
    EXPECT_EQ(Bytes(), std::string(" 3 \r\n"));
    EXPECT_EQ(kalmio::GetPortFile(dir), dir / "Port.txt");
    EXPECT_TRUE(host.messages.empty());
    // A missing folder fails: the host gets one message with an empty title and the exclamation
    // icon, and the Port.txt saved in dir before stays as it was.
    EXPECT_FALSE(kalmio::Speichere_ComPort(host, dir / "gone", 4));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The file " + (dir / "gone" / "Port.txt").string() +
                                         " could not be saved: No such file or directory.");
    EXPECT_EQ(host.messages[0].title, "");
    EXPECT_EQ(host.messages[0].icon, kalmio::MsgIcon::Exclamation);
    EXPECT_EQ(Bytes(), std::string(" 3 \r\n"));
}

TEST(PortCaption, NamesThePortWithoutABlank)
{
    EXPECT_EQ(kalmio::PortCaption("17.2.0", 3), " KALMIO version V17.2.0 / Instrument connected to COM3");
    EXPECT_EQ(kalmio::PortCaption("17.2.0", 12), " KALMIO version V17.2.0 / Instrument connected to COM12");
    // The accepted port numbers are checked at their edges here: 0 and 17 are refused, 16 is
    // accepted.
    EXPECT_FALSE(kalmio::IsComPortNumber(0));
    EXPECT_TRUE(kalmio::IsComPortNumber(16));
    EXPECT_FALSE(kalmio::IsComPortNumber(17));
}
