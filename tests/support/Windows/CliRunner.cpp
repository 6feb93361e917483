/*
 * Windows form of the pldadd-cli runner. StartCliProgram builds a quoted command line and a
 * Unicode environment block, opens NUL and the tag's .out and .err files as inheritable handles,
 * and starts the program with them as its standard streams. The process handle lives in a
 * StartedProcess shared through CliProcess. Collect, used by FinishCli and FinishCliWithin, waits
 * on that handle, terminates the process on timeout and reads the output files. A timeout or
 * KillCli sets killed, which keeps the forced exit code out of the result.
 */
#include "cli/CliRunner.h"

#include "platform/HostPath.h"

#include <windows.h>

#include <cwctype>

namespace pld::test {

namespace {

// The hold on a started process: its handle, and whether the test killed it.
struct StartedProcess {
    // The destructor closes this handle once the last CliProcess sharing this hold is gone.
    HANDLE handle = nullptr;
    // Set by KillCli or a timeout; a process ended this way reports no exit code.
    bool killed = false;
    ~StartedProcess()
    {
        if (handle != nullptr)
            ::CloseHandle(handle);
    }
};

StartedProcess* Started(const CliProcess& process)
{
    return static_cast<StartedProcess*>(process.handle.get());
}

// One argument as the C runtime of the started program reads it back from the command line.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// An output file the started program inherits.
HANDLE InheritedFile(const std::filesystem::path& path, DWORD access, DWORD disposition)
{
    // The TRUE in the security attributes makes the handle inheritable, and CreateProcessW runs
    // with inheritance on, so the child gets these handles. The share flags let the test open the
    // files while the child still holds them.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool HasName(std::wstring_view variable, std::wstring_view name)
{
    // Matches the name case-insensitively and requires '=' right after it. "pldhpath=X" matches
    // PLDHPATH, while "PLDHPATHS=X" and a bare "PLDHPATH" do not.
    if (variable.size() <= name.size() || variable[name.size()] != L'=')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(variable[i]) != std::towupper(name[i]))
            return false;
    }
    return true;
}

CliRun Collect(const TempDir& output, const CliProcess& process, DWORD waitMilliseconds)
{
    CliRun run;
    StartedProcess* started = Started(process);
    if (started != nullptr) {
        // On timeout the process is terminated and then waited for, so it has ended before its
        // output files are read.
        if (::WaitForSingleObject(started->handle, waitMilliseconds) == WAIT_TIMEOUT) {
            started->killed = true;
            ::TerminateProcess(started->handle, 1);
            ::WaitForSingleObject(started->handle, INFINITE);
        }
        DWORD code = 0;
        if (!started->killed && ::GetExitCodeProcess(started->handle, &code))
            run.status = static_cast<int>(code);
    }
    run.out = output.Read(process.outName);
    run.err = output.Read(process.errName);
    return run;
}

} // namespace

std::string CliProgramName()
{
    return PLDADD_BIN_DIR "/pldadd-cli.exe";
}

CliProcess StartCliProgram(const std::string& program, const std::string& workingFolder, const SiteBuilder& site,
                           const TempDir& output, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment, std::string_view tag)
{
    std::wstring commandLine = Quoted(HostPath(program).native());
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(HostPath(arg).native());

    std::vector<std::wstring> variables = {L"PLDDRIVES=F:=" + site.Root().native(), L"PLDHPATH=F:"};
    for (const std::string& variable : extraEnvironment)
        variables.push_back(HostPath(variable).native());
    if (wchar_t* inherited = ::GetEnvironmentStringsW()) {
        // The inherited block is a run of NUL-terminated strings, ended by an empty one.
        for (const wchar_t* variable = inherited; *variable != L'\0'; variable += std::wcslen(variable) + 1) {
            if (!HasName(variable, L"PLDDRIVES") && !HasName(variable, L"PLDHPATH"))
                variables.emplace_back(variable);
        }
        ::FreeEnvironmentStringsW(inherited);
    }
    std::wstring environment;
    for (const std::wstring& variable : variables)
        environment += variable + L'\0';
    // Each variable ends with a NUL and the whole block with one more, the layout
    // CREATE_UNICODE_ENVIRONMENT reads.
    environment += L'\0';

    CliProcess process{-1, std::string(tag) + ".out", std::string(tag) + ".err", nullptr};
    const HANDLE input = InheritedFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = InheritedFile(output.Path() / HostPath(process.outName), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = InheritedFile(output.Path() / HostPath(process.errName), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::wstring folder = HostPath(workingFolder).native();
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                         folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        ::CloseHandle(started.hThread);
        // The thread handle is not needed and was closed; only the process handle is kept, for
        // waiting and terminating.
        auto hold = std::make_shared<StartedProcess>();
        hold->handle = started.hProcess;
        process.pid = static_cast<long>(started.dwProcessId);
        process.handle = hold;
    }
    // The child holds its own copies of the inherited handles, so the parent closes its copies
    // whether or not the start succeeded. A failed open gives INVALID_HANDLE_VALUE and is skipped.
    for (const HANDLE handle : {input, out, err}) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    return process;
}

CliRun FinishCli(const TempDir& output, const CliProcess& process)
{
    // INFINITE waits for as long as the program runs.
    return Collect(output, process, INFINITE);
}

CliRun FinishCliWithin(const TempDir& output, const CliProcess& process, std::chrono::milliseconds limit)
{
    return Collect(output, process, static_cast<DWORD>(limit.count()));
}

void KillCli(const CliProcess& process)
{
    // Terminates without waiting. A later FinishCli still waits for the process to end and,
    // because killed is set, reports no exit code.
    if (StartedProcess* started = Started(process)) {
        started->killed = true;
        ::TerminateProcess(started->handle, 1);
    }
}

} // namespace pld::test
