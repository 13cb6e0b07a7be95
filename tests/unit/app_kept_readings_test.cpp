// Readings kept at a termination: a name no earlier recovery has, the list of files to
// offer at the next start (each once, only names of kept files), the question.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "FileText.h"
#include "core/app/KeptReadings.h"

namespace kalmio {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("kalmio-kept-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

const std::string kSet = "HOLTAR-SENSOR\r\n\r\n\r\n 1: 5.0 \xB5m\r\n 2: 6.5 \xB5m\r\n 3: 7.0 \xB5m\r\n\r\n";

TEST(KeptReadings, ASecondRecoveryInTheSameSecondGetsANameOfItsOwn)
{
    Folder f;
    std::string error;
    const auto first = ReserveKeptReadingsFile(f.path, "20261213-101500", error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(*first, f.path / "mes" / "recovered-20261213-101500.mes");
    std::ofstream(*first, std::ios::binary) << kSet;
    const auto second = ReserveKeptReadingsFile(f.path, "20261213-101500", error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(*second, f.path / "mes" / "recovered-20261213-101500-2.mes");
    EXPECT_EQ(test::ReadAll(*first), kSet);
}

TEST(KeptReadings, EachNotedFileIsOfferedOnce)
{
    Folder f;
    std::string error;
    const auto a = ReserveKeptReadingsFile(f.path, "20261213-101500", error);
    const auto b = ReserveKeptReadingsFile(f.path, "20261213-101500", error);
    ASSERT_TRUE(a && b);
    std::ofstream(*a, std::ios::binary) << kSet;
    std::ofstream(*b, std::ios::binary) << "HOLTAR-SENSOR\r\n\r\n\r\n 1: 5.0 \xB5m\r\n\r\n";
    std::ofstream(f.path / "secret.mes") << kSet;
    EXPECT_TRUE(NoteKeptReadings(f.path, *a));
    EXPECT_TRUE(NoteKeptReadings(f.path, *b));
    // Names the list does not take: outside the mes folder, not a kept file, gone.
    std::ofstream(f.path / kKeptReadingsListName, std::ios::app)
        << "../secret.mes\nrecovered-x.mes/../../secret.mes\nrecovered-gone.mes\nPort.txt\n";
    EXPECT_TRUE(NoteKeptReadings(f.path, *a));  // noted twice, offered once

    const std::vector<KeptReadingsFile> kept = TakeKeptReadings(f.path);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Path, *a);
    EXPECT_EQ(kept[0].Readings, 3u);
    EXPECT_EQ(kept[1].Path, *b);
    EXPECT_EQ(kept[1].Readings, 1u);
    EXPECT_EQ(KeptReadingsQuestion(kept[0]), "Readings were kept when the program was ended: " + a->string() +
                                                 " (3 readings). Open them now?");
    EXPECT_TRUE(TakeKeptReadings(f.path).empty());
    EXPECT_TRUE(fs::exists(*a));  // the files themselves stay
}

}  // namespace
}  // namespace kalmio
