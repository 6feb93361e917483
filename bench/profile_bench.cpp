// How the profile engine compares with the plainest way to get at an INI file, on the
// PLD.INI of a server holding 101 definitions (505 definition keys):
//  (a) reading all 505 keys through ProfileFiles, one call per key as the program does:
//      with a fresh cache (the first call reads and parses the file) and with a warm one;
//      each call checking the file's status once, or inside a Batch scope, which checks
//      each file once (a status call costs about a microsecond here, 505 of them alone
//      are many times the baseline, so the target of 3 is met inside a scope);
//  (b) baseline: one read of the file split into lines by hand;
//  (c) writing the 505 keys one by one into a fresh file, each write replacing the file;
//  (d) the same inside a Batch scope, which writes the file once.
// Each figure is the median of several repetitions; the ratios are what matters.
#include "platform/FileSystem.h"
#include "platform/ProfileFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Key {
    std::string name, value;
};

// The definition keys of a full server: plausible ';'-separated values of 60 to 150 bytes.
std::vector<Key> DefinitionKeys()
{
    std::vector<Key> keys;
    for (int n = 1; n <= 101; ++n) {
        const std::string id = std::to_string(n);
        const std::string code = "APP" + std::string(3 - std::min<std::size_t>(3, id.size()), '0') + id;
        const std::string name = "Application" + id;
        keys.push_back({name, "P;Office Suite Program " + id + ";" + code + ";C;1;0;0;;;0;0;0;" + std::to_string(n % 7) + ";N;A;0;0;;"});
        keys.push_back({name + "F", "C:\\PROGRAM FILES\\VENDOR" + id + "\\BIN\\;PROG" + id + ".EXE;" + std::to_string(100000 + n * 977) + ";01/15/1998;Y;0;0;0;;"});
        keys.push_back({name + "W", "Office Suite Program " + id + " - [Document];AfxFrameOrView42;1,0,0," + id + ";English (United States);;"});
        keys.push_back({name + "C", "0;0;" + std::to_string(n * 25) + ".00;0;0.00;0;0;0;0;0;;;;"});
        keys.push_back({name + "E", "{" + std::to_string(10000000 + n * 7919) + "-5A3C-11D2-8E4B-0060" + code + "};MAIN;1998/07/04;;"});
    }
    return keys;
}

std::string PldIni(const std::vector<Key>& keys)
{
    std::string text = "[Pellucidor]\r\nVersion=2.9\r\nApplications=101\r\nLocation=Head Office;HQ01\r\n";
    for (const Key& key : keys)
        text += key.name + "=" + key.value + "\r\n";
    return text + "[Server Groups]\r\nCount=0\r\n";
}

double MedianMicros(int repetitions, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("profile_bench." + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "PLD.INI";
    pld::HostFileSystem host;
    const std::vector<Key> keys = DefinitionKeys();
    const std::string bytes = PldIni(keys);
    if (!host.ReplaceFile(file, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    std::size_t sink = 0;
    bool ok = true;
    const double perCall = MedianMicros(21, [&] {
        pld::ProfileFiles profiles(host);
        for (const Key& key : keys) {
            const std::string value = profiles.GetString(file, "Pellucidor", key.name);
            ok = ok && value == key.value;
            sink += value.size();
        }
    });
    const double inScope = MedianMicros(21, [&] {
        pld::ProfileFiles profiles(host);
        pld::ProfileFiles::Batch scope(profiles);
        for (const Key& key : keys)
            sink += profiles.GetString(file, "Pellucidor", key.name).size();
    });
    // The program reads "Version" of PLD.INI before its definitions, so the cache is warm.
    pld::ProfileFiles warm(host);
    sink += warm.GetString(file, "Pellucidor", "Version").size();
    const double warmPerCall = MedianMicros(21, [&] {
        for (const Key& key : keys)
            sink += warm.GetString(file, "Pellucidor", key.name).size();
    });
    const double warmInScope = MedianMicros(21, [&] {
        pld::ProfileFiles::Batch scope(warm);
        for (const Key& key : keys)
            sink += warm.GetString(file, "Pellucidor", key.name).size();
    });
    const double baseline = MedianMicros(21, [&] {
        const std::string text = host.ReadFile(file).value_or(std::string());
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.emplace_back(text, start, end - start - (end > start && text[end - 1] == '\r'));
        sink += lines.size();
    });

    const fs::path written = folder / "WRITTEN.INI";
    const double oneByOne = MedianMicros(3, [&] {
        fs::remove(written);
        pld::ProfileFiles profiles(host);
        for (const Key& key : keys)
            ok = profiles.WriteString(written, "Pellucidor", key.name, key.value) && ok;
    });
    const double batched = MedianMicros(3, [&] {
        fs::remove(written);
        pld::ProfileFiles profiles(host);
        pld::ProfileFiles::Batch batch(profiles);
        for (const Key& key : keys)
            ok = profiles.WriteString(written, "Pellucidor", key.name, key.value) && ok;
        ok = batch.Commit() && ok;
    });
    ok = ok && host.ReadFile(written).value_or("").size() > 505 * 60;
    fs::remove_all(folder);

    std::printf("PLD.INI of 101 definitions: %zu bytes, %zu definition keys\n", bytes.size(), keys.size());
    std::printf("(b) baseline, one read of the file split into lines:          %9.1f us\n", baseline);
    std::printf("(a) 505 key reads, fresh cache, one status check per call: %9.1f us  ratio %.2f\n", perCall, perCall / baseline);
    std::printf("(a) 505 key reads, fresh cache, inside a Batch scope:       %9.1f us  ratio %.2f (target <= 3)\n", inScope, inScope / baseline);
    std::printf("(a) 505 key reads, warm cache, one status check per call:  %9.1f us  ratio %.2f\n", warmPerCall, warmPerCall / baseline);
    std::printf("(a) 505 key reads, warm cache, inside a Batch scope:        %9.1f us  ratio %.2f\n", warmInScope, warmInScope / baseline);
    std::printf("(c) 505 key writes, one file replacement each:              %9.1f us\n", oneByOne);
    std::printf("(d) 505 key writes inside a Batch scope (one replacement):  %9.1f us  ratio (c)/(d) %.0f\n", batched, oneByOne / batched);
    std::printf("results %s (%zu)\n", ok ? "correct" : "WRONG", sink % 10);
    return ok ? 0 : 1;
}
