// The core's folders are layers: an include from one folder of src/core into another
// points down only. No two folders reach each other (directly or round a longer cycle),
// base includes no other folder, no folder includes app (the session sits on top), and
// nothing in the core includes Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder of src/core a file or an include target belongs to; "" for the files
// directly in src/core.
std::string FolderOf(const fs::path& relative)
{
    auto it = relative.begin();
    if (it == relative.end() || std::next(it) == relative.end()) return "";
    return it->string();
}

bool IsQtHeader(const std::string& target)
{
    static const std::regex qt(R"(^(Qt[A-Za-z]*/.*|Q[A-Z]\w*(\.h)?|q\w+\.h)$)");
    return std::regex_match(target, qt);
}

struct CoreIncludes {
    // folder -> the other folders its files include
    std::map<std::string, std::set<std::string>> uses;
    // "file: target" of every Qt include
    std::vector<std::string> qt;
};

CoreIncludes ReadIncludes(const fs::path& root)
{
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    CoreIncludes result;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
        const fs::path relative = fs::relative(path, root);
        const std::string from = FolderOf(relative);
        std::ifstream in(path);
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            if (IsQtHeader(target)) result.qt.push_back(relative.string() + ": " + target);
            if (!target.starts_with("core/")) continue;
            const std::string to = FolderOf(fs::path(target.substr(5)));
            if (to != from) result.uses[from].insert(to);
        }
    }
    return result;
}

// One cycle between folders ("a -> b -> a"), or "" when there is none.
std::string FindCycle(const std::map<std::string, std::set<std::string>>& uses)
{
    enum class Mark { Unvisited, OnPath, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::string cycle;
    auto visit = [&](auto&& self, const std::string& folder) -> bool {
        marks[folder] = Mark::OnPath;
        path.push_back(folder);
        if (const auto it = uses.find(folder); it != uses.end()) {
            for (const std::string& next : it->second) {
                if (marks[next] == Mark::OnPath) {
                    const auto start = std::find(path.begin(), path.end(), next);
                    for (auto p = start; p != path.end(); ++p) cycle += (*p).empty() ? "core -> " : *p + " -> ";
                    cycle += next.empty() ? "core" : next;
                    return true;
                }
                if (marks[next] == Mark::Unvisited && self(self, next)) return true;
            }
        }
        path.pop_back();
        marks[folder] = Mark::Done;
        return false;
    };
    for (const auto& [folder, used] : uses)
        if (marks[folder] == Mark::Unvisited && visit(visit, folder)) return cycle;
    return "";
}

std::string Describe(const std::map<std::string, std::set<std::string>>& uses)
{
    std::string text;
    for (const auto& [folder, used] : uses) {
        text += (folder.empty() ? std::string("core") : folder) + " ->";
        for (const std::string& u : used) text += " " + (u.empty() ? std::string("core") : u);
        text += "\n";
    }
    return text;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The check itself, on a small tree with each fault it is there to catch.
TEST(CoreLayers, TheCheckFindsCyclesAndQtIncludes)
{
    const fs::path root = fs::temp_directory_path() / ("kalmio-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    WriteFile(root / "a/A.h", "#pragma once\n#include \"core/b/B.h\"\n#include <string>\n");
    WriteFile(root / "b/B.cpp", "  #  include \"core/c/C.h\"\n");
    WriteFile(root / "c/C.cpp", "#include \"core/a/A.h\"\n#include <QString>\n");
    WriteFile(root / "d/D.cpp", "#include <QtCore/QObject>\n#include \"core/d/D.h\"\n#include \"core/Top.h\"\n");
    WriteFile(root / "Top.cpp", "#include <qglobal.h>\n");

    CoreIncludes found = ReadIncludes(root);
    EXPECT_EQ(FindCycle(found.uses), "a -> b -> c -> a") << Describe(found.uses);
    std::sort(found.qt.begin(), found.qt.end());
    EXPECT_EQ(found.qt, (std::vector<std::string>{"Top.cpp: qglobal.h", "c/C.cpp: QString", "d/D.cpp: QtCore/QObject"}));
    EXPECT_EQ(found.uses["d"], (std::set<std::string>{""}));  // an include inside the folder is no edge

    // Without the edge that closes it there is no cycle.
    WriteFile(root / "c/C.cpp", "#include <vector>\n");
    EXPECT_EQ(FindCycle(ReadIncludes(root).uses), "");
    fs::remove_all(root);
}

TEST(CoreLayers, TheCoreFoldersHaveNoCycleAndNoQt)
{
    const CoreIncludes found = ReadIncludes(KALMIO_CORE_SOURCE);
    ASSERT_FALSE(found.uses.empty());
    EXPECT_EQ(FindCycle(found.uses), "") << Describe(found.uses);
    EXPECT_TRUE(found.qt.empty()) << found.qt.front();
    // base is the bottom layer; app (the session) is the top one.
    if (const auto base = found.uses.find("base"); base != found.uses.end())
        ADD_FAILURE() << "base includes " << *base->second.begin();
    for (const auto& [folder, used] : found.uses) EXPECT_FALSE(used.count("app")) << folder << " includes app";
}

}  // namespace
