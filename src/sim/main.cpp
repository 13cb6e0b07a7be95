// kalmio-sim: emulates one instrument family on a pseudo-terminal, for tests and for
// trying the program without an instrument. See docs/kalmio-sim.md.
// The options choose the family and build its model (sim/InstrumentModel.h); the
// pseudo-terminal transport (sim/PtyTransport.h) runs it in real time.
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/files/FileWriter.h"
#include "core/serial/InstrumentFamily.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"
#include "sim/PtyTransport.h"

namespace {

using kalmio::InstrumentFamily;

// Everything the command line sets, grouped by consumer: the printout text, the model's behaviour
// and the transport, plus the kora2-qx memory and online-stream settings that main applies once
// the model exists.
struct Options {
    const InstrumentFamily* family = nullptr;
    kalmio::sim::PrintoutOptions printout;
    kalmio::sim::ModelOptions model;
    kalmio::sim::PtyOptions pty;
    std::string memoryFile;  // kora2-qx: calibration memory to start with
    std::string dumpFile;    // kora2-qx: calibration memory written after each session
    bool online = false;     // online measurement instead of the printout
    kalmio::sim::OnlineStreamOptions stream;
};

// Printed to standard output for --help and to standard error after a parse failure.
void Usage(std::ostream& out)
{
    out << "usage: kalmio-sim FAMILY --link PATH [options]\n"
           "FAMILY: "
        << kalmio::InstrumentNames(kalmio::InstrumentFamilies(), 8)
        << "\n"
           "options:\n"
           "  --link PATH         symlink to the pseudo-terminal the program opens\n"
           "  --count N           print N generated readings (default 10)\n"
           "  --readings FILE     print the values of FILE, one per line\n"
           "  --printout FILE     send FILE byte for byte as the printout\n"
           "  --unit TEXT         unit as the wire carries it (default per family)\n"
           "  --low X --high Y    print tolerance lines\n"
           "  --no-end            leave out the closing \"End\"\n"
           "  --repeat            send the printout again and again (with --no-end: an\n"
           "                      instrument that never stops sending)\n"
           "  --silent            never send anything, never answer\n"
           "  --fast              send unpaced instead of at the family's baud rate\n"
           "  --start-delay MS    key kinds: wait after the port opened (default 1500);\n"
           "                      start handshake: wait before \"$s$\" (default 300)\n"
           "  --polls N           polled kind: answer the N-th poll (default 1)\n"
           "  --answer-gap MS     polled kind: pause after the answer (default 800)\n"
           "  --sessions N        exit after the port was closed N times\n"
           "  --log FILE          log to FILE instead of stderr\n"
           "online measurement (the readings as they are measured, --count/--readings/--unit):\n"
           "  --online            send each reading as an online line once the port is open\n"
           "                      (kora2-qx: the display frame stream after the presence check)\n"
           "  --gap MS            pause between two lines or frames (default 300 / 40;\n"
           "                      0 = back to back at the baud rate)\n"
           "  --delete-every N    a deletion line \"del\" after every N-th reading\n"
           "  --small-every N     fluxio3: a value below the threshold after every N-th reading\n"
           "  --stable N          kora2-qx: frames per reading with the same value (default 7)\n"
           "  --stall-frame N     kora2-qx: stop in the middle of frame N+1\n"
           "kora2-qx calibration (byte protocol):\n"
           "  --memory FILE       load both calibration slots from FILE (JSON)\n"
           "  --dump FILE         write both slots to FILE (JSON) at start and whenever\n"
           "                      the program closes the port\n"
           "  --busy N            answer N ready polls busy after each command (default 1)\n"
           "  --busy-byte B       the busy answer (default 7)\n"
           "  --stall-after N     stop answering for good after N received bytes\n"
           "  --stray-after N     send one extra byte (0x55) after the N-th record read answer\n"
           "  --faulty-byte I     keep data byte I (0..143) of each written record with its\n"
           "                      lowest bit flipped (echoed right)\n"
           "  --help              this text;  --version  the program's version\n";
}

// The family must be the first argument, and every option after it is checked in order. An unknown
// family, an unknown option, a missing or invalid value, or a missing --link makes this return
// false after a message on standard error. --help and --version never reach here.
bool ParseArgs(int argc, char** argv, Options& o)
{
    if (argc < 2) return false;
    o.family = kalmio::FindInstrumentFamily(argv[1]);
    if (!o.family) {
        std::cerr << "kalmio-sim: unknown family \"" << argv[1] << "\"\n";
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the value and advances i past it; false when the option is
        // the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](long& out) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            out = std::strtol(v.c_str(), &end, 10);
            // Only a whole, non-negative decimal number is accepted, so "12x" and "-1" fail; the
            // -1 "never" defaults of the calibration options can be kept but not given.
            return end && *end == '\0' && out >= 0;
        };
        bool ok = true;
        if (a == "--link") ok = value(o.pty.link);
        else if (a == "--readings") ok = value(o.printout.readingsFile);
        else if (a == "--printout") ok = value(o.printout.printoutFile);
        else if (a == "--count") ok = number(o.printout.count);
        else if (a == "--unit") ok = value(o.printout.unit);
        else if (a == "--low") ok = value(o.printout.low);
        else if (a == "--high") ok = value(o.printout.high);
        else if (a == "--log") ok = value(o.pty.logFile);
        else if (a == "--start-delay") ok = number(o.model.startDelayMs);
        else if (a == "--polls") ok = number(o.model.polls);
        else if (a == "--answer-gap") ok = number(o.model.answerGapMs);
        else if (a == "--sessions") ok = number(o.pty.sessions);
        else if (a == "--memory") ok = value(o.memoryFile);
        else if (a == "--dump") ok = value(o.dumpFile);
        else if (a == "--busy") ok = number(o.model.calibration.busyPolls);
        else if (a == "--stall-after") ok = number(o.model.calibration.stallAfter);
        else if (a == "--stray-after") ok = number(o.model.calibration.strayAfterReads);
        else if (a == "--faulty-byte") ok = number(o.model.calibration.faultyWriteByte);
        else if (a == "--busy-byte") {
            long b = 0;
            // The busy byte must fit in one byte, so 256 fails here.
            ok = number(b) && b <= 255;
            o.model.calibration.busyByte = static_cast<std::uint8_t>(b);
        }
        else if (a == "--gap") ok = number(o.model.onlineGapMs);
        else if (a == "--delete-every") ok = number(o.stream.deleteEvery);
        else if (a == "--small-every") ok = number(o.stream.smallEvery);
        else if (a == "--stable") ok = number(o.stream.stableFrames);
        else if (a == "--stall-frame") ok = number(o.stream.stallAfter);
        else if (a == "--online") o.online = true;
        else if (a == "--fast") o.model.paced = false;
        else if (a == "--silent") o.model.silent = true;
        else if (a == "--no-end") o.printout.noEnd = true;
        else if (a == "--repeat") o.model.repeat = true;
        else {
            std::cerr << "kalmio-sim: unknown option " << a << "\n";
            return false;
        }
        if (!ok) {
            std::cerr << "kalmio-sim: " << a << " needs a valid value\n";
            return false;
        }
    }
    // --link is the only required option, since it names where the program finds the port.
    if (o.pty.link.empty()) {
        std::cerr << "kalmio-sim: --link PATH is required\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version are looked for anywhere among the arguments before any other parsing,
    // so they work even with a missing or unknown family; the exit status tells whether standard
    // output could be written.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return std::cout.flush() ? 0 : 1;
        }
        if (a == "--version") {
            std::cout << "kalmio-sim " << KALMIO_VERSION << "\n";
            return std::cout.flush() ? 0 : 1;
        }
    }
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        Usage(std::cerr);
        // Status 2 marks bad usage or unreadable input; the transport's own failures return 1.
        return 2;
    }
    std::string error;
    // The printout is built even with --online, which only adds a stream to the model.
    std::string printout = kalmio::sim::BuildPrintout(*o.family, o.printout, error);
    if (!error.empty()) {
        std::cerr << "kalmio-sim: " << error << "\n";
        return 2;
    }
    // A pseudo-terminal the program does not read fills up; what could not be written
    // in time then follows at the line's pace instead of in one burst.
    o.model.burstLimit = 256;
    // The printout text is moved into the model; the options go in as parsed, with the burst limit
    // set above.
    kalmio::sim::InstrumentModel model(*o.family, std::move(printout), o.model);
    if (o.online) {
        // Without --unit, the KORA-2 QX stream uses "um", which OnlineStream scales by 10 and
        // ReadingValues generates with the "ym" range; other families use their default unit.
        const std::string unit = o.printout.unit.empty()
                                     ? (o.family->Id == "kora2-qx" ? std::string("um") : kalmio::sim::DefaultUnit(*o.family))
                                     : o.printout.unit;
        std::vector<std::string> values;
        if (!kalmio::sim::ReadingValues(o.printout, unit, values, error)) {
            std::cerr << "kalmio-sim: " << error << "\n";
            return 2;
        }
        model.SetOnlineStream(kalmio::sim::OnlineStream(*o.family, values, unit, o.stream));
    }
    // Calibration() gives no object for families without the byte protocol, so the memory options
    // are refused for them before anything is loaded.
    if ((!o.memoryFile.empty() || !o.dumpFile.empty()) && !model.Calibration()) {
        std::cerr << "kalmio-sim: --memory and --dump are for kora2-qx only\n";
        return 2;
    }
    if (!o.memoryFile.empty()) {
        std::string json;
        const kalmio::FileResult r = kalmio::ReadFileLimited(o.memoryFile, json);
        // A read failure reports the reader's own message; a JSON failure is prefixed with the
        // file name.
        if (!r.ok || !kalmio::sim::MemoryFromJson(json, model.Calibration()->Memory(), error)) {
            std::cerr << "kalmio-sim: " << (r.ok ? o.memoryFile + ": " + error : r.error) << "\n";
            return 2;
        }
    }
    if (!o.dumpFile.empty()) {
        // Captures model and o by reference; both outlive the transport run that calls the sink.
        auto dump = [&model, &o] {
            const kalmio::FileResult r =
                kalmio::WriteFileReplacing(o.dumpFile, kalmio::sim::MemoryToJson(model.Calibration()->Memory()));
            // A failed dump is only reported, and the simulator keeps running.
            if (!r.ok) std::cerr << "kalmio-sim: " << r.error << "\n";
        };
        // Written once before any session, so the file shows the starting memory; after that it is
        // written again on every close through the close sink.
        dump();
        model.SetCloseSink(dump);
    }
    // Returns 0 once the loop ends by signal, by the last of --sessions or by a poll error, and 1
    // when the pseudo-terminal or its link could not be set up.
    return kalmio::sim::RunOnPseudoTerminal(model, o.pty);
}
