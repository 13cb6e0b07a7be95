// The workbook writer's own refusals: a set with more readings than a worksheet has rows
// is refused before anything is written, and the file that was there stays.
#include <gtest/gtest.h>

#ifdef KALMIO_HAVE_XLSX

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "workbook/ReportWorkbook.h"

namespace fs = std::filesystem;

TEST(ReportWorkbook, MoreReadingsThanASheetHoldsAreRefusedAndTheOldFileStays)
{
    const fs::path dir = fs::temp_directory_path() / ("kalmio-workbook-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path book = dir / "big.xlsx";
    kalmio::test::WriteAll(book, "old");
    const std::vector<std::string> lines(kalmio::kWorkbookMaxReadings + 1, "1: 12.3 \xB5m");
    kalmio::ReportModel model;
    model.Rows = kalmio::ReportRows(lines);
    ASSERT_EQ(model.Rows.size(), lines.size());
    const kalmio::FileResult r = kalmio::WriteReportWorkbook(model, book);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("a worksheet holds at most 1048575 readings, the set has 1048576"), std::string::npos) << r.error;
    EXPECT_EQ(kalmio::test::ReadAll(book), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    fs::remove_all(dir);
}

#endif
