// kalmio-cli calibration load against a KORA-2 QX played by the test on a pseudo-terminal,
// one whose line is not clean: a stray byte among the answers, and .cal files whose faulty
// line is very long or holds control characters.
#include <gtest/gtest.h>

#include "Process.h"

#include "FileText.h"

#ifdef KALMIO_HAVE_SERIAL

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "PtyInstrument.h"

namespace {

namespace fs = std::filesystem;
using kalmio::test::PtyInstrument;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

constexpr std::size_t kRecordBytes = 144;

// Wire bytes of each of the 64 fields, in order.
std::size_t FieldWireBytes(std::size_t n)
{
    for (std::size_t b : {0, 3, 4, 12, 13, 14, 16, 24, 25, 26, 28, 29})
        if (n == b) return 1;
    for (std::size_t t : {1, 5, 6, 17, 18})
        if (n == t) return 7;
    return n == 2 ? 5 : 2;
}

std::size_t FieldOffset(std::size_t field)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < field; ++n) at += FieldWireBytes(n);
    return at;
}

// The instrument's side of the byte protocol: "T" + command, "G" ready polls, B4 reads,
// B2 writes (a slot is taken when its 144th byte arrives). `strayAfterRead` > 0 sends one
// extra byte after that many B4 answers, as a noisy line would deliver it.
struct Kora2Qx {
    std::array<std::array<std::uint8_t, kRecordBytes>, 2> memory{};
    std::array<std::uint8_t, kRecordBytes> incoming{};
    int slot = 0;
    std::size_t readAt = 0, writeAt = 0;
    int pending = 0;  // 'T' or 0xB2 seen, waiting for the next byte
    int reads = 0;
    int strayAfterRead = 0;
    std::mutex mutex;

    Kora2Qx()
    {
        for (int s = 0; s < 2; ++s)
            for (std::size_t i = 0; i < kRecordBytes; ++i) memory[s][i] = static_cast<std::uint8_t>(1 + (i * 7 + s) % 90);
        // Texts as the instrument keeps them: six (or four) letters and a closing 0.
        for (std::size_t n = 0; n < 64; ++n)
            if (FieldWireBytes(n) >= 5)
                for (int s = 0; s < 2; ++s) {
                    const std::size_t at = FieldOffset(n), width = FieldWireBytes(n) - 1;
                    for (std::size_t i = 0; i < width; ++i) memory[s][at + i] = static_cast<std::uint8_t>('A' + i + s);
                    memory[s][at + width] = 0;
                }
    }

    std::string Respond(const std::string& chunk)
    {
        std::lock_guard lock(mutex);
        std::string out;
        for (const char c : chunk) {
            const auto b = static_cast<std::uint8_t>(c);
            if (pending == 'T') {
                pending = 0;
                if (b == ')') out += '\x06';
                else if (b == '.' || b == '/') {
                    slot = b == '.' ? 0 : 1;
                    readAt = writeAt = 0;
                }
                continue;
            }
            if (pending == 0xB2) {
                pending = 0;
                out += static_cast<char>(b);
                if (writeAt < kRecordBytes) incoming[writeAt++] = b;
                if (writeAt == kRecordBytes) memory[slot] = incoming, writeAt = kRecordBytes + 1;
                continue;
            }
            if (b == 'T' || b == 0xB2) pending = b;
            else if (b == 'G') out += '\0';
            else if (b == 0xB4) {
                out += static_cast<char>(readAt < kRecordBytes ? memory[slot][readAt] : 0);
                ++readAt;
                if (++reads == strayAfterRead) out += '\x55';
            }
        }
        return out;
    }
};

class CliCalibrationFaults : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kalmio-cal-faults-" + std::to_string(getpid()));
    std::unique_ptr<PtyInstrument> pty;
    Kora2Qx instrument;

    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        pty = std::make_unique<PtyInstrument>();
        fs::create_symlink(pty->SlavePath(), dir / "tty");
        pty->Play([this](const std::string& chunk, long) { return instrument.Respond(chunk); });
    }
    void TearDown() override
    {
        pty.reset();
        fs::remove_all(dir);
    }
    int Load(const std::string& calText)
    {
        WriteAll(dir / "in.cal", calText);
        const std::string cmd = "KALMIO_HOME=" + (dir / "home").string() + " KALMIO_COM3=" + (dir / "tty").string() +
                                " timeout 120 " + KALMIO_CLI + " calibration load " + (dir / "in.cal").string() +
                                " --port 3 >" + (dir / "out").string() + " 2>" + (dir / "err").string();
        const int rc = kalmio::test::RunShell(cmd);
        return rc < 128 ? rc : -1;
    }
    std::string Err() { return ReadAll(dir / "err"); }
};

const std::string kCal =
    "Master\r\nNo 1\r\n1.1.2027\r\n            \r\n100\r\n200\r\n300\r\n 400 \r\n500\r\n600\r\n700\r\n 800 \r\n";

// A load that reports success must leave every field outside 32..35 as the instrument held
// it; on a clean line it does succeed.
TEST_F(CliCalibrationFaults, StrayByteDuringTheFirstReadIsNotWrittenBackAsCalibration)
{
    for (const int strayAfter : {0, 10}) {  // 0: a clean line; 10: inside slot 0, in field 2
        SCOPED_TRACE(strayAfter);
        {
            std::lock_guard lock(instrument.mutex);
            instrument.reads = 0;
            instrument.strayAfterRead = strayAfter;
        }
        const auto before = instrument.memory;
        const int status = Load(kCal);

        std::lock_guard lock(instrument.mutex);
        const std::size_t first = FieldOffset(32), last = FieldOffset(36);
        std::size_t changed = 0;
        for (int s = 0; s < 2; ++s)
            for (std::size_t i = 0; i < kRecordBytes; ++i)
                if ((i < first || i >= last) && instrument.memory[s][i] != before[s][i]) ++changed;
        if (strayAfter == 0) {
            EXPECT_EQ(status, 0) << Err();
        }
        if (status == 0) {
            EXPECT_EQ(changed, 0u) << "bytes outside fields 32..35 changed by a load that reported success";
        } else {
            EXPECT_EQ(status, 6) << Err();
        }
        instrument.memory = before;
    }
}

TEST_F(CliCalibrationFaults, FaultyLineIsQuotedShortAndWithoutControlCharacters)
{
    struct Case {
        const char* name;
        std::string line5;
    };
    const Case cases[] = {
        {"a line of 900 000 letters", std::string(900000, 'x')},
        {"terminal control sequences", "\x1b]0;title\x07\x1b[2J1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load("a\r\nb\r\nc\r\n            \r\n" + c.line5 + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"), 1);
        const std::string err = Err();
        EXPECT_NE(err.find("line 5"), std::string::npos) << err.substr(0, 400);
        EXPECT_LT(err.size(), 2000u) << "the message carries the whole line";
        EXPECT_EQ(err.find('\x1b'), std::string::npos);
    }
}

// The file's header lines are shown after a load; what they hold must not reach the
// terminal as control sequences (colours, a window title, a cleared screen, C1 controls).
TEST_F(CliCalibrationFaults, HeaderLinesAreShownWithoutControlCharacters)
{
    using namespace std::string_literals;
    ASSERT_EQ(Load("\x1b]0;owned\x07Master\r\nNo\0 1\x9d\x90\x81\r\n\x1b[2J\x1b[31m1.1.2027\x8d\x8f\x7f\r\n"s
                   "            \r\n100\r\n200\r\n300\r\n400\r\n500\r\n600\r\n700\r\n800\r\n"),
              0)
        << Err();
    const std::string out = ReadAll(dir / "out");
    EXPECT_EQ(out.rfind("?]0;owned?Master\nNo? 1???\n?[2J?[31m1.1.2027???\nBackup: ", 0), 0u) << out;
    for (const char c : out) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(out.find("\xC2\x81"), std::string::npos);
    EXPECT_EQ(out.find("\xC2\x9D"), std::string::npos);
}

// A value beyond the instrument's range is written clamped to it; the load still
// succeeds, and says which lines were clamped, on stdout with the success and on stderr.
TEST_F(CliCalibrationFaults, ClampedValuesAreNamedWithTheSuccess)
{
    ASSERT_EQ(Load("M\r\nN\r\nD\r\n            \r\n11\r\n70000\r\n-5\r\n44\r\n21\r\n22\r\n23\r\n99999\r\n"), 0) << Err();
    const std::string out = ReadAll(dir / "out"), err = Err();
    for (const std::string& what : {std::string("line 6 (field 33 of slot 0): 70000 written as 65535"),
                                    std::string("line 7 (field 34 of slot 0): -5 written as 0"),
                                    std::string("line 12 (field 35 of slot 1): 99999 written as 65535")}) {
        EXPECT_NE(out.find(what), std::string::npos) << out;
        EXPECT_NE(err.find(what), std::string::npos) << err;
    }
    EXPECT_EQ(out.find("line 5"), std::string::npos) << out;
    // Within the range nothing is said.
    ASSERT_EQ(Load(kCal), 0) << Err();
    EXPECT_EQ(ReadAll(dir / "out").find("clamped"), std::string::npos);
    EXPECT_EQ(Err().find("clamped"), std::string::npos);
}

}  // namespace

#endif
