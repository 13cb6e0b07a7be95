// kalmio-cli: the evaluation and the instrument transfers from a terminal.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "cli/CliHost.h"
#include "core/app/WaitClock.h"
#include "core/ProgramFolder.h"
#include "core/data/ChartFeed.h"
#include "core/data/Encoding.h"
#include "core/data/Workspace.h"

namespace {

const char* const kUsage =
    "Usage:\n"
    "  kalmio-cli evaluate [--printout] [--mm] [--low X] [--high Y] [--save OUT.mes] FILE\n"
    "      Evaluate FILE and print the evaluation text (header, statistics, readings).\n"
    "      Without --printout FILE is a .mes measurement file; with it, FILE holds the\n"
    "      text of an instrument printout (--mm keeps readings in mm in millimetres).\n"
    "      --low/--high set the lower/upper tolerance; --save writes the set as a .mes file.\n"
    "      Exit status: 0 evaluated, 3 fewer than two readings (faulty data),\n"
    "      1 a file could not be read or written, 2 usage error.\n"
    "  kalmio-cli transfer INSTRUMENT [--port N] [--save OUT.mes]\n"
    "      Read the stored readings out of an instrument on a serial port and evaluate them.\n"
    "      INSTRUMENT: kora1 kora2-vantage kora3-cable kora3-radio kora2-fn kora2-qx\n"
    "                  kora4-qx2 fluxio1 fluxio2 fluxio3\n"
    "  kalmio-cli --help\n";

int Usage(const std::string& problem)
{
    std::cerr << "kalmio-cli: " << problem << "\n" << kUsage;
    return 2;
}

int Evaluate(int argc, char** argv)
{
    bool printout = false, mm = false;
    std::optional<std::string> low, high, save, file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--printout")
            printout = true;
        else if (a == "--mm")
            mm = true;
        else if (a == "--low") {
            if (!value(low)) return Usage("--low needs a value");
        } else if (a == "--high") {
            if (!value(high)) return Usage("--high needs a value");
        } else if (a == "--save") {
            if (!value(save)) return Usage("--save needs a file name");
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage("unknown option " + a);
        } else if (file) {
            return Usage("only one FILE can be evaluated");
        } else {
            file = a;
        }
    }
    if (!file) return Usage("evaluate needs a FILE");

    kalmio::cli::CliHost host;
    kalmio::SystemWaitClock clock;
    kalmio::NullChartFeed charts;
    kalmio::Workspace ws(host, clock, charts, kalmio::ProgramFolder());
    auto setTolerances = [&] {
        if (low) ws.SetHeaderField(6, kalmio::Utf8ToCp1252(*low));
        if (high) ws.SetHeaderField(7, kalmio::Utf8ToCp1252(*high));
    };

    if (printout) {
        std::string bytes;
        std::FILE* f = *file == "-" ? stdin : std::fopen(file->c_str(), "rb");
        if (!f) {
            std::cerr << "The file " << *file << " could not be opened: " << std::strerror(errno) << ".\n";
            return 1;
        }
        std::error_code sizeError;
        if (f != stdin) {
            const auto size = std::filesystem::file_size(*file, sizeError);
            if (!sizeError) bytes.reserve(static_cast<std::size_t>(size) + 2);
        }
        char buf[1 << 16];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
        bool bad = std::ferror(f) != 0;
        int err = errno;
        if (f != stdin) std::fclose(f);
        if (bad) {
            std::cerr << "The file " << *file << " could not be read: " << std::strerror(err) << ".\n";
            return 1;
        }
        ws.SetMillimetreMode(mm);
        ws.Reset_Statistic();
        setTolerances();
        ws.SetTransferText(std::move(bytes));
        ws.Auswerten();
        ws.ClearUnit();
        ws.SetModified(true);
    } else {
        kalmio::FileResult r = ws.OpenFromFile(*file, setTolerances);
        if (!r.ok) {
            std::cerr << kalmio::Cp1252ToUtf8(r.error) << "\n";
            return 1;
        }
    }
    return kalmio::cli::FinishEvaluation(ws, host, save);
}

// `transfer` is carried out by kalmio-transfer, which holds the serial link; it stands beside
// this program (build tree) or in ../libexec/kalmio (installed).
int Transfer(int argc, char** argv, const char* argv0)
{
#if defined(__unix__)
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && std::strchr(argv0, '/')) self = std::filesystem::absolute(argv0, ec);
    if (!self.empty()) {
        const std::filesystem::path dir = self.parent_path();
        for (const std::filesystem::path& helper :
             {dir / "kalmio-transfer", dir / ".." / "libexec" / "kalmio" / "kalmio-transfer"}) {
            if (::access(helper.c_str(), X_OK) != 0) continue;
            std::vector<char*> args;
            std::string path = helper.string();
            args.push_back(path.data());
            for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
            args.push_back(nullptr);
            ::execv(path.c_str(), args.data());
            std::cerr << "kalmio-cli: " << path << " could not be started: " << std::strerror(errno) << ".\n";
            return 1;
        }
    }
#else
    (void)argc;
    (void)argv;
    (void)argv0;
#endif
    std::cerr << "kalmio-cli: transfer is not available: this build has no serial link "
                 "(kalmio-transfer, built with Qt, was not found).\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // One evaluation allocates a few large texts: keep them on the heap instead of mapping
    // fresh pages for each, which costs more than the evaluation itself on small sets.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    if (argc < 2) return Usage("a command is needed");
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (cmd == "evaluate") return Evaluate(argc - 1, argv + 1);
    if (cmd == "transfer") return Transfer(argc - 1, argv + 1, argv[0]);
    return Usage("unknown command " + cmd);
}
