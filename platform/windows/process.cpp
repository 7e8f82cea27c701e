/*
 * Starts a child program with pipes on its three standard streams and turns its output and its end
 * into events on a queue. spawn prepares the pipes and the job, creates the process suspended, and
 * hands the reading ends to a detached thread running Reader::run. That thread and the returned
 * Child share one ProcessState. The thread pushes the output lines, then Terminated as its last
 * event, and then sets the mark that wait_reported waits for. kill leaves the queue alone: the end
 * it causes arrives through the same thread.
 */
#include "platform/process.hpp"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/process_events.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/win.hpp"

namespace corvane::platform::process {

namespace {

using win::Handle;

// How long output pipes may stay open after the child exited (a grandchild holding them).
constexpr std::chrono::milliseconds pipe_grace{300};
// The exit code a killed child reports: Windows has no signals.
constexpr UINT killed_exit_code = 1;

std::string error_text(DWORD error) {
    return win::error_text(error);
}

// The reading end is overlapped (so one thread can wait on both pipes and the process), the
// writing end inheritable for the child; nothing but this child can connect in between, as the
// pipe allows one instance and no remote client.
std::expected<std::pair<Handle, Handle>, std::string> make_output_pipe() {
    // Process id, counter and uptime keep names apart: process 4120 on its first call, 93500 ms
    // after boot, uses "corvane-4120-0-93500". A name is needed at all because anonymous pipes do
    // not support overlapped reads.
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\corvane-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter.fetch_add(1)) + L"-" +
                              std::to_wstring(::GetTickCount64());
    Handle reader(::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024, 0,
        nullptr));
    if (!reader) return std::unexpected("CreateNamedPipe: " + win::last_error_text());
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    Handle writer(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writer) return std::unexpected("CreateFile: " + win::last_error_text());
    return std::pair{std::move(reader), std::move(writer)};
}

}  // namespace

namespace detail {

// Shared by Child and the Reader thread, so the handles stay valid, and the job stays open, until
// both have let go.
struct ProcessState {
    DWORD pid = 0;
    Handle process;
    // Kill-on-close: the child and all it starts end when the last handle of the job closes,
    // at the latest when this process ends, however it ends.
    Handle job;

    // Set by Reader once Terminated is in the queue, not at the moment the process ends.
    ReportedFlag reported;
};

// This side's writing end of the child's standard input. Closing it is what lets the child read
// end of file.
struct StdinPipe {
    Handle handle;
};

}  // namespace detail

namespace {

// One output pipe with its single outstanding read. While pending is true the system writes into
// buffer and overlapped, so the object may be neither moved nor destroyed; Reader therefore holds
// it by unique_ptr.
struct PipeRead {
    Handle pipe;
    // Manual reset, as overlapped reads expect: starting a read clears it, and it then stays set
    // until the next one starts.
    Handle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED overlapped{};
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    bool pending = false;
    detail::LineSplitter splitter;

    // Starts the next read; false when the pipe has ended.
    bool start() {
        overlapped = {};
        overlapped.hEvent = event.get();
        // A read that completes at once is treated like a pending one: its event is set as well,
        // and finish collects it in the same way.
        if (::ReadFile(pipe.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped) ||
            ::GetLastError() == ERROR_IO_PENDING) {
            pending = true;
            return true;
        }
        return false;
    }

    // Collects a finished read: the bytes, or nothing when the pipe has ended.
    std::optional<std::string_view> finish() {
        pending = false;
        DWORD got = 0;
        if (!::GetOverlappedResult(pipe.get(), &overlapped, &got, FALSE) || got == 0) return std::nullopt;
        return std::string_view(buffer.data(), got);
    }

    // Cancelling is only a request, so this waits until the system has let go of buffer and
    // overlapped. Freeing them earlier would let a late read write into released memory.
    void abandon() {
        if (!pending) return;
        ::CancelIoEx(pipe.get(), &overlapped);
        DWORD got = 0;
        ::GetOverlappedResult(pipe.get(), &overlapped, &got, TRUE);
        pending = false;
    }
};

// Watches one child from its own thread: waits for either pipe or the process, and keeps going
// until the process has ended and both pipes have too, or the grace time is over.
struct Reader {
    std::shared_ptr<detail::ProcessState> state;
    std::shared_ptr<detail::EventQueue> queue;
    std::array<std::unique_ptr<PipeRead>, 2> pipes;  // standard output, standard error

    void run() {
        std::optional<Terminated> exit;
        std::chrono::steady_clock::time_point grace_end;

        auto emit_for = [&](std::size_t index) {
            return [&, index](std::string line) {
                queue->push(OutputLine{index == 0 ? Stream::out : Stream::err, std::move(line)});
            };
        };
        // Lets the splitter emit what it still holds, then empties the slot. From here on a null
        // slot means that this pipe has ended.
        auto end_pipe = [&](std::size_t index) {
            pipes[index]->splitter.finish(emit_for(index));
            pipes[index].reset();
        };
        for (std::size_t i = 0; i < 2; ++i)
            if (!pipes[i]->start()) end_pipe(i);

        while (true) {
            const bool pipes_open = pipes[0] || pipes[1];
            if (exit && !pipes_open) break;
            DWORD timeout = INFINITE;
            // The grace time runs from the exit and is not renewed by further output, so a
            // grandchild that keeps writing cannot prolong it: 120 ms after the exit, the next
            // wait lasts at most 180 ms.
            if (exit) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    grace_end - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                timeout = static_cast<DWORD>(left.count());
            }
            std::array<HANDLE, 3> waits{};
            // The wait list is packed without gaps, so its positions need translating back. With
            // standard output ended, waits holds the error pipe and the process, meaning is {1,
            // 2}, and waking at position 1 means the process. At least one handle is always
            // listed, since the loop ends above once everything has finished.
            std::array<int, 3> meaning{};  // pipe index, or 2 for the process
            DWORD count = 0;
            for (std::size_t i = 0; i < 2; ++i) {
                if (!pipes[i]) continue;
                waits[count] = pipes[i]->event.get();
                meaning[count++] = static_cast<int>(i);
            }
            if (!exit) {
                waits[count] = state->process.get();
                meaning[count++] = 2;
            }
            const DWORD woke = ::WaitForMultipleObjects(count, waits.data(), FALSE, timeout);
            if (woke == WAIT_TIMEOUT) break;
            // WAIT_FAILED is the largest DWORD, so it lands here; the time-out was ruled out just
            // before.
            if (woke >= WAIT_OBJECT_0 + count) {
                queue->push(ErrorEvent{"WaitForMultipleObjects: " + win::last_error_text()});
                break;
            }
            const int which = meaning[woke - WAIT_OBJECT_0];
            // An ended process stays signalled. With exit set it is no longer waited on, otherwise
            // each further wait would return at once.
            if (which == 2) {
                DWORD code = 0;
                exit = ::GetExitCodeProcess(state->process.get(), &code)
                           ? Terminated{static_cast<int>(code), std::nullopt}
                           : Terminated{};
                grace_end = std::chrono::steady_clock::now() + pipe_grace;
                continue;
            }
            auto& pipe = *pipes[which];
            if (auto bytes = pipe.finish()) {
                pipe.splitter.feed(*bytes, emit_for(which));
                // The splitter must be fed before this, because the next read reuses the same
                // buffer.
                if (!pipe.start()) end_pipe(which);
            } else {
                end_pipe(which);
            }
        }
        // Pipes still open after a time-out or a failed wait have a read under way, which must be
        // stopped before end_pipe frees the memory it uses.
        for (std::size_t i = 0; i < 2; ++i) {
            if (!pipes[i]) continue;
            pipes[i]->abandon();
            end_pipe(i);
        }
        // Reached when waiting failed before the exit was seen. The end is still awaited, so a
        // Terminated event follows the ErrorEvent.
        if (!exit) {
            ::WaitForSingleObject(state->process.get(), INFINITE);
            DWORD code = 0;
            exit = ::GetExitCodeProcess(state->process.get(), &code)
                       ? Terminated{static_cast<int>(code), std::nullopt}
                       : Terminated{};
        }
        // Queued before the mark is set, so whoever is woken by wait_reported finds the event
        // already pushed.
        queue->push(*exit, true);
        state->reported.mark();
    }
};

// The attribute list that limits what the child inherits to exactly the given handles.
class InheritOnly {
  public:
    // The first call fails on purpose and only reports how many bytes the list needs. The list
    // then keeps the address of handles_ rather than a copy, so this object must stay in place
    // until CreateProcessW has returned.
    explicit InheritOnly(std::array<HANDLE, 3> handles) : handles_(handles) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        ok_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
              ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                          sizeof(HANDLE) * handles_.size(), nullptr, nullptr);
    }
    ~InheritOnly() {
        if (list_) ::DeleteProcThreadAttributeList(list_);
    }
    bool ok() const { return ok_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    std::array<HANDLE, 3> handles_;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ok_ = false;
};

}  // namespace

// Joins the two halves spawn returns: the Child with the shared state and the stdin pipe, and an
// EventChannel over the queue that Reader fills.
struct Starter {
    static Spawned make(std::shared_ptr<detail::ProcessState> state, Handle stdin_handle,
                        std::shared_ptr<detail::EventQueue> queue) {
        Child child;
        child.state_ = std::move(state);
        child.stdin_ = std::make_shared<detail::StdinPipe>(std::move(stdin_handle));
        return Spawned{std::move(child), EventChannel(std::move(queue))};
    }
};

std::uint32_t Child::pid() const {
    return state_->pid;
}

// Ends the whole job first and falls back to the child alone. A child that has already exited
// counts as success, so killing twice is no error.
std::expected<void, std::string> Child::kill() const {
    // The process handle keeps the id from being reused, so the job names this child's tree only.
    if (::TerminateJobObject(state_->job.get(), killed_exit_code)) return {};
    if (::TerminateProcess(state_->process.get(), killed_exit_code)) return {};
    // Saved at once, as the wait below may change the last error.
    const DWORD error = ::GetLastError();
    if (::WaitForSingleObject(state_->process.get(), 0) == WAIT_OBJECT_0) return {};
    return std::unexpected("kill: " + error_text(error));
}

// May take longer than the exit itself: Reader can hold the report back for up to 300 ms while
// output pipes stay open.
bool Child::wait_reported(std::chrono::milliseconds limit) const {
    return state_->reported.wait_for(limit);
}

std::filesystem::path sidecar_path(const std::filesystem::path& executable_folder, std::string_view name) {
    return executable_folder / (std::string(name) + ".exe");
}

std::expected<Spawned, std::string> spawn(const std::filesystem::path& program,
                                          std::span<const std::string> args) {
    if (!program.is_absolute()) return std::unexpected("Program path is not absolute: " + program.string());

    // CreatePipe makes both ends inheritable. The writing end is taken out again below, because a
    // child holding it would keep its own standard input from ever ending.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE stdin_read = nullptr, stdin_write = nullptr;
    if (!::CreatePipe(&stdin_read, &stdin_write, &inherit, 0))
        return std::unexpected("CreatePipe: " + win::last_error_text());
    Handle child_stdin(stdin_read), parent_stdin(stdin_write);
    ::SetHandleInformation(parent_stdin.get(), HANDLE_FLAG_INHERIT, 0);
    auto out = make_output_pipe();
    if (!out) return std::unexpected(out.error());
    auto err = make_output_pipe();
    if (!err) return std::unexpected(err.error());

    InheritOnly inherited({child_stdin.get(), out->second.get(), err->second.get()});
    if (!inherited.ok())
        return std::unexpected("cannot limit the inherited handles: " + win::last_error_text());

    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) return std::unexpected("CreateJobObject: " + win::last_error_text());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        return std::unexpected("SetInformationJobObject: " + win::last_error_text());

    // The extended form carries the handle list. It takes effect only with cb set to the full size
    // and EXTENDED_STARTUPINFO_PRESENT among the flags, and handle inheritance must still be
    // switched on in the call.
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child_stdin.get();
    startup.StartupInfo.hStdOutput = out->second.get();
    startup.StartupInfo.hStdError = err->second.get();
    startup.lpAttributeList = inherited.get();

    const std::wstring path = program.wstring();
    // Not const, since CreateProcessW may write into this buffer. The program path is passed
    // separately, so it is not parsed out of the command line.
    std::wstring command_line = windows_command_line(program, args);
    PROCESS_INFORMATION info{};
    // Suspended until it is in its job, so nothing it starts can escape the job.
    if (!::CreateProcessW(
            path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
            CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
            nullptr, nullptr, &startup.StartupInfo, &info))
        return std::unexpected("Failed to start " + program.string() + ": " + win::last_error_text());
    Handle process(info.hProcess), thread(info.hThread);
    // On failure the child is still suspended and is ended before it has run any of its own code.
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
        const std::string error = win::last_error_text();
        ::TerminateProcess(process.get(), killed_exit_code);
        return std::unexpected("AssignProcessToJobObject: " + error);
    }
    ::ResumeThread(thread.get());

    // The child has its own copies now. Keeping the writing ends open here would stop the output
    // pipes from ever reporting their end.
    child_stdin.reset();
    out->second.reset();
    err->second.reset();

    auto state = std::make_shared<detail::ProcessState>();
    state->pid = info.dwProcessId;
    state->process = std::move(process);
    state->job = std::move(job);

    auto queue = std::make_shared<detail::EventQueue>();
    Reader reader{state, queue, {}};
    reader.pipes[0] = std::make_unique<PipeRead>();
    reader.pipes[0]->pipe = std::move(out->first);
    reader.pipes[1] = std::make_unique<PipeRead>();
    reader.pipes[1]->pipe = std::move(err->first);
    try {
        // Detached, as nobody joins it: the thread owns its pipes and shares state and queue. If
        // it cannot be started, the running child would go unwatched, so its job is ended.
        std::thread([reader = std::move(reader)]() mutable { reader.run(); }).detach();
    } catch (const std::system_error& e) {
        ::TerminateJobObject(state->job.get(), killed_exit_code);
        return std::unexpected(std::string("Failed to watch the process: ") + e.what());
    }
    return Starter::make(std::move(state), std::move(parent_stdin), std::move(queue));
}

}  // namespace corvane::platform::process
