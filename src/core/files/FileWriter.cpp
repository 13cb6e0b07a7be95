#include "core/files/FileWriter.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <random>
#include <system_error>

#include "core/data/Encoding.h"

namespace kalmio {

namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

std::string PathText(const std::filesystem::path& p) { return Utf8ToCp1252(p.string()); }

}  // namespace

FileResult WriteFileReplacing(const std::filesystem::path& path, std::string_view content)
{
    namespace fs = std::filesystem;
    auto fail = [&](int err) {
        FileResult r;
        r.error = "The file " + PathText(path) + " could not be saved: " + ErrnoText(err) + ".";
        return r;
    };
    // A link is written through, to the file it names.
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    // An existing file keeps its permissions, and one without any write permission is
    // not replaced, as opening it for writing would be refused.
    std::optional<fs::perms> keep;
    const fs::file_status existing = fs::status(target, ec);
    if (!ec && fs::exists(existing)) {
        if (fs::is_directory(existing)) return fail(EISDIR);
        const fs::perms p = existing.permissions();
        if ((p & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none)
            return fail(EACCES);
        keep = p;
    }

    // Written beside the target and renamed over it, so that a failed write never leaves
    // a cut-off file behind.
    const fs::path dir = target.parent_path();
    std::random_device rd;
    const fs::path tmp = (dir.empty() ? fs::path(".") : dir) /
                         ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000u));
    errno = 0;
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail(errno ? errno : EIO);
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    int err = errno;
    ok = (std::fflush(f) == 0) && ok;
    if (!ok && !err) err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && keep) fs::permissions(tmp, *keep, ec);
    if (!ok) {
        fs::remove(tmp, ec);
        return fail(err ? err : EIO);
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        const int renameError = ec.value();
        fs::remove(tmp, ec);
        return fail(renameError);
    }
    return {true, {}};
}

FileResult ReadFileLimited(const std::filesystem::path& path, std::string& out, std::size_t limit, bool allowStdin)
{
    FileResult r;
    out.clear();
    const bool stdinRead = allowStdin && path == "-";
    errno = 0;
    std::FILE* f = stdinRead ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        r.error = "The file " + PathText(path) + " could not be opened: " + ErrnoText(errno ? errno : EIO) + ".";
        return r;
    }
    const auto tooLarge = [&] {
        r.error = "The file " + PathText(path) + " is too large: more than " + std::to_string(limit >> 20) +
                  " MB cannot be read.";
    };
    bool bad = false, large = false;
    int err = 0;
    try {
        if (!stdinRead) {
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(path, sizeError);
            if (!sizeError && size > limit) large = true;
            else if (!sizeError) out.reserve(static_cast<std::size_t>(size) + 2);
        }
        char buf[1 << 16];
        std::size_t got;
        while (!large && (got = std::fread(buf, 1, sizeof buf, f)) > 0) {
            if (out.size() + got > limit) {
                large = true;
                break;
            }
            out.append(buf, got);
        }
        bad = !large && std::ferror(f) != 0;
        err = errno;
    } catch (const std::bad_alloc&) {
        large = true;
    }
    if (!stdinRead) std::fclose(f);
    if (large) {
        std::string().swap(out);
        tooLarge();
        return r;
    }
    if (bad) {
        r.error = "The file " + PathText(path) + " could not be read: " + ErrnoText(err ? err : EIO) + ".";
        return r;
    }
    r.ok = true;
    return r;
}

void InstallTempFileCleanup() {}

void RemoveTempFilesNow() noexcept {}

}  // namespace kalmio
