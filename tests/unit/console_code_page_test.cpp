// vomb-calc.exe and the console it runs in: it shows its UTF-8 text there while it runs and
// hands the console back in the code page it found, however it ends; with its output going to
// pipes it leaves the console alone. The test must itself run in a console (under Wine: started
// through tests/cross/wine_console_run.sh), which it shares with the program it starts.
#include <windows.h>

#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Neither the console's default nor UTF-8: a code page that only a restore can bring back.
constexpr UINT kOwnCodePage = 866;

enum class Stream { kConsole, kPipe };

// A handle the child inherits and the test keeps its own end of, closed when it goes.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~Handle() { Reset(nullptr); }
    HANDLE Get() const { return handle_; }
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Reset(HANDLE handle) {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

Handle OpenConsoleOutput() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return Handle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr));
}

// The program started with its standard input on a pipe and its output and error output on the
// console or on pipes of their own.
struct Calc {
    PROCESS_INFORMATION process{};
    Handle input;   // the test's end: writing cases, closing ends the batch
    Handle output;  // the test's ends, when a pipe
    Handle error;

    ~Calc() {
        if (process.hProcess == nullptr) return;
        // A program that did not end as the case expected must not outlive the test.
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.hProcess, 1);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

// A pipe whose one end (reading for the child when child_reads) is inheritable.
void MakePipe(bool child_reads, Handle& child_end, Handle& own_end) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    child_end.Reset(child_reads ? read : write);
    own_end.Reset(child_reads ? write : read);
    SetHandleInformation(own_end.Get(), HANDLE_FLAG_INHERIT, 0);
}

void StartCalc(const std::wstring& arguments, Stream output, Stream error, Calc& calc) {
    Handle console = OpenConsoleOutput();
    ASSERT_NE(console.Get(), INVALID_HANDLE_VALUE) << "the test is not in a console";
    Handle child_input;
    Handle child_output;
    Handle child_error;
    MakePipe(true, child_input, calc.input);
    if (output == Stream::kPipe) MakePipe(false, child_output, calc.output);
    if (error == Stream::kPipe) MakePipe(false, child_error, calc.error);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input.Get();
    startup.hStdOutput = output == Stream::kPipe ? child_output.Get() : console.Get();
    startup.hStdError = error == Stream::kPipe ? child_error.Get() : console.Get();
    const std::string path = VOMB_CALC_PATH;
    std::wstring command = L"\"" + std::wstring(path.begin(), path.end()) + L"\" " + arguments;
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &calc.process))
        << "cannot start " << path << ": error " << GetLastError();
}

// One line of the program's output pipe; the program has got that far.
std::string ReadLine(HANDLE pipe) {
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(pipe, &c, 1, &read, nullptr) && read == 1 && c != '\n') line += c;
    return line;
}

// The program's exit status, or -1 when it has not ended within a minute.
long WaitForEnd(const Calc& calc) {
    if (WaitForSingleObject(calc.process.hProcess, 60000) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(calc.process.hProcess, &status);
    return static_cast<long>(status);
}

// The test takes Ctrl+C and Ctrl+Break for itself as handled: they are sent to the whole console.
BOOL WINAPI IgnoreKeyboardEnd(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class ConsoleCodePage : public testing::Test {
  protected:
    void SetUp() override {
        DWORD mode = 0;
        Handle console = OpenConsoleOutput();
        ASSERT_TRUE(console.Get() != INVALID_HANDLE_VALUE && GetConsoleMode(console.Get(), &mode))
            << "the test must run in a console (tests/cross/wine_console_run.sh)";
        ASSERT_TRUE(SetConsoleOutputCP(kOwnCodePage));
        // For good: the test's own share of a key may come after the program has ended. Ctrl+C
        // processing itself is switched on, since the program inherits whether it is.
        static const bool ignoring =
            SetConsoleCtrlHandler(nullptr, FALSE) && SetConsoleCtrlHandler(IgnoreKeyboardEnd, TRUE);
        ASSERT_TRUE(ignoring);
    }
};

// The text of the console's rows from `first` to the cursor's row, without trailing spaces.
std::wstring ConsoleRows(SHORT first) {
    Handle console = OpenConsoleOutput();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console.Get(), &info)) return L"(no screen buffer)";
    std::wstring text;
    for (SHORT row = first; row <= info.dwCursorPosition.Y; ++row) {
        std::vector<wchar_t> cells(static_cast<std::size_t>(info.dwSize.X));
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console.Get(), cells.data(), info.dwSize.X, COORD{0, row},
                                    &read);
        std::wstring line(cells.data(), read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += line + L'\n';
    }
    return text;
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return "the console shows:\n" + utf8;
}

SHORT CursorRow() {
    Handle console = OpenConsoleOutput();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console.Get(), &info);
    return info.dwCursorPosition.Y;
}

// The table written straight to the console: its Cyrillic captions are legible there, and the
// console has its code page back once the program is gone.
TEST_F(ConsoleCodePage, TableOnTheConsoleIsLegibleAndTheCodePageComesBack) {
    const SHORT first = CursorRow();
    Calc calc;
    ASSERT_NO_FATAL_FAILURE(
        StartCalc(L"pribil=1000000 np=24", Stream::kConsole, Stream::kConsole, calc));
    calc.input.Reset(nullptr);
    ASSERT_EQ(WaitForEnd(calc), 0);
    EXPECT_EQ(GetConsoleOutputCP(), kOwnCodePage);
    const std::wstring shown = ConsoleRows(first);
    EXPECT_NE(shown.find(L"Исходные данные"), std::wstring::npos) << Utf8(shown);
    EXPECT_NE(shown.find(L"Результаты"), std::wstring::npos) << Utf8(shown);
}

// A batch running until it is ended: its results on a pipe, its error output on the console or a
// pipe. Once it has answered, the console's code page is read while it still runs; then it is
// ended, by the end of its input or from the keyboard, and the code page is read again.
enum class Ending { kEndOfInput, kCtrlC, kCtrlBreak };

struct BatchCase {
    const char* name;
    Stream error;
    Ending ending;
    UINT code_page_while_running;
};

// Failures name the case, not its bytes.
void PrintTo(const BatchCase& test, std::ostream* out) {
    *out << test.name;
}

class BatchInConsole : public ConsoleCodePage, public testing::WithParamInterface<BatchCase> {};

TEST_P(BatchInConsole, CodePageWhileRunningAndAfter) {
    const BatchCase& test = GetParam();
    Calc calc;
    ASSERT_NO_FATAL_FAILURE(StartCalc(L"--batch", Stream::kPipe, test.error, calc));

    // The program reads its input in chunks of 64 KiB and answers a chunk at a time: more cases
    // than a chunk holds, with the input kept open, get answers out of a program still running.
    std::string cases;
    while (cases.size() <= 70000) cases += "1000000\t24\t2\t20\t0\t0\t0\t20000\t28\t4\t3,6\n";
    std::thread writer([&calc, &cases] {
        DWORD written = 0;
        WriteFile(calc.input.Get(), cases.data(), static_cast<DWORD>(cases.size()), &written,
                  nullptr);
    });
    // Read to the end, or the program would wait for room in the pipe instead of for input.
    std::promise<std::string> first_answer;
    std::thread reader([&calc, &first_answer] {
        first_answer.set_value(ReadLine(calc.output.Get()));
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(calc.output.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        }
    });
    const std::string answer = first_answer.get_future().get();
    writer.join();
    EXPECT_TRUE(answer.starts_with("240000,00\t")) << answer;
    EXPECT_EQ(GetConsoleOutputCP(), test.code_page_while_running);

    // Wine ends a process at Ctrl+C or Ctrl+Break with its own exit status, not with Windows's
    // STATUS_CONTROL_C_EXIT: that it ends at all while its input is open is what shows the key.
    if (test.ending == Ending::kEndOfInput) {
        calc.input.Reset(nullptr);
    } else if (!GenerateConsoleCtrlEvent(
                   test.ending == Ending::kCtrlC ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0)) {
        const DWORD error = GetLastError();
        TerminateProcess(calc.process.hProcess, 1);
        reader.join();
        // Wine sends Ctrl+C alone; the program's handler takes every key alike.
        ASSERT_EQ(test.ending, Ending::kCtrlBreak) << "Ctrl+C not sent: error " << error;
        GTEST_SKIP() << "this system cannot send Ctrl+Break: error " << error;
    }
    const long status = WaitForEnd(calc);
    EXPECT_NE(status, -1) << "the program is still running";
    if (test.ending == Ending::kEndOfInput) {
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(GetConsoleOutputCP(), kOwnCodePage);
    // Ended or killed, the program has closed its end of the pipe.
    if (status == -1) TerminateProcess(calc.process.hProcess, 1);
    reader.join();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BatchInConsole,
    testing::Values(
        BatchCase{"ErrorsOnConsoleEndOfInput", Stream::kConsole, Ending::kEndOfInput, CP_UTF8},
        BatchCase{"ErrorsOnConsoleCtrlC", Stream::kConsole, Ending::kCtrlC, CP_UTF8},
        BatchCase{"ErrorsOnConsoleCtrlBreak", Stream::kConsole, Ending::kCtrlBreak, CP_UTF8},
        // Nothing of the program reaches the console: it must not touch the code page at all.
        BatchCase{"AllPipedEndOfInput", Stream::kPipe, Ending::kEndOfInput, kOwnCodePage}),
    [](const testing::TestParamInfo<BatchCase>& param) { return std::string(param.param.name); });

}  // namespace
