// Start-up of vomb against the Qt floor (startup_floor), on an Xvfb of its own. For each run it
// times, by X events, the spans from the exec to the MapNotify of the program's top-level window
// and to its first paint (the first DamageNotify on that window), and one second after the map
// reads the process's Rss and Private_Dirty from /proc/PID/smaps_rollup. The cases run
// interleaved, so that drifts of the machine hit all of them alike.
// Usage: vomb-startup-bench [--runs N] [--gnome] [--self-contained VOMB] VOMB FLOOR [OTHER-VOMB...]
// (make bench-startup). Other builds of vomb, such as one before a change, run as more cases;
// --self-contained names the build on a static Qt (make linux-bundle), measured against the
// same floor on the shared Qt.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "vomb-startup-bench: %s\n", message.c_str());
    std::exit(1);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data());
    if (error != 0) Die("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// Ends a program and reaps it; a program that does not end on SIGTERM within 5 s is killed.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Memory {
    double rss_mib = 0;
    double private_dirty_mib = 0;
    double cpu_ms = 0;  // processor time of all its threads so far, less noisy than the spans
    bool gtk_loaded = false;
};

Memory ReadMemory(pid_t pid) {
    Memory memory;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string key;
        long kib = 0;
        if (!(fields >> key >> kib)) continue;  // the heading line names the address range
        if (key == "Rss:") memory.rss_mib = static_cast<double>(kib) / 1024;
        if (key == "Private_Dirty:") memory.private_dirty_mib = static_cast<double>(kib) / 1024;
    }
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) memory.cpu_ms += ns / 1e6;
    }
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    while (std::getline(maps, line)) {
        if (line.find("libgtk-3") != std::string::npos) memory.gtk_loaded = true;
    }
    return memory;
}

struct Sample {
    double map_ms = 0;
    double paint_ms = 0;
    Memory memory;
};

struct Case {
    std::string label;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string floor;  // label of the case it is compared with; empty for a floor itself
    std::vector<Sample> samples;
    int width = 0;
    int height = 0;
};

class XServer {
  public:
    explicit XServer(const std::string& runtime_dir) {
        int fds[2];
        if (pipe(fds) != 0) Die("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                      "-screen", "0", "1024x768x24"},
                     {"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime_dir}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) Die("Xvfb did not start");
        display_ = ":" + number;
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) Die("cannot connect to " + display_);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || !damage->present) Die("the X server has no DAMAGE extension");
        damage_notify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(connection_,
                                            xcb_damage_query_version(connection_, 1, 1), nullptr));
        // Every top-level window's creation and mapping, whoever its client.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~XServer() {
        xcb_disconnect(connection_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }

    // Starts the case's program and follows its windows until the first paint of the
    // top-level window it maps; then samples its memory a second after the map.
    Sample Run(Case& c) {
        Drain(std::chrono::milliseconds(0));
        std::vector<std::string> argv{c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Clock::time_point start = Clock::now();
        const pid_t pid = Spawn(argv, c.env);

        std::set<xcb_window_t> created;
        xcb_window_t mapped = XCB_NONE;
        std::optional<Clock::time_point> map_time;
        std::optional<Clock::time_point> paint_time;
        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (!paint_time) {
            xcb_generic_event_t* event = NextEvent(deadline);
            if (event == nullptr) {
                Stop(pid);
                Die(c.label + ": no window painted within 20 s");
            }
            const Clock::time_point now = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (e->parent == root_) {
                    // A damage object from the start, so that no drawing escapes it.
                    created.insert(e->window);
                    xcb_damage_create(connection_, xcb_generate_id(connection_), e->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection_);
                }
            } else if (type == XCB_MAP_NOTIFY && !map_time) {
                const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (e->event == root_ && created.count(e->window) != 0 && !e->override_redirect) {
                    map_time = now;
                    mapped = e->window;
                }
            } else if (type == damage_notify_ && map_time) {
                const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (e->drawable == mapped) paint_time = now;
            }
            free(event);
        }
        auto* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, mapped), nullptr);
        if (geometry != nullptr) {
            c.width = geometry->width;
            c.height = geometry->height;
            free(geometry);
        }
        std::this_thread::sleep_until(*map_time + std::chrono::seconds(1));
        Sample sample{Ms(*map_time - start), Ms(*paint_time - start), ReadMemory(pid)};
        Stop(pid);
        Drain(std::chrono::milliseconds(100));
        return sample;
    }

  private:
    // The next event, waiting on the connection until the deadline; null on timeout.
    xcb_generic_event_t* NextEvent(Clock::time_point deadline) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
            if (xcb_connection_has_error(connection_)) Die("lost the X connection");
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return nullptr;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }
    // Throws away the events of the run before, such as the windows being destroyed.
    void Drain(std::chrono::milliseconds quiet) {
        const Clock::time_point until = Clock::now() + quiet;
        while (xcb_generic_event_t* event = NextEvent(until)) free(event);
    }

    pid_t pid_ = 0;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t damage_notify_ = 0;
};

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(position);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (position - static_cast<double>(low));
}

template <typename Field>
std::vector<double> Column(const Case& c, Field field) {
    std::vector<double> values;
    for (const Sample& s : c.samples) values.push_back(field(s));
    return values;
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 15;
    bool gnome = false;
    std::string self_contained;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--gnome") {
            gnome = true;
        } else if (arg == "--self-contained" && i + 1 < argc) {
            self_contained = argv[++i];
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() < 2 || runs < 1) {
        std::fputs("usage: vomb-startup-bench [--runs N] [--gnome] [--self-contained VOMB] VOMB FLOOR "
                   "[OTHER-VOMB...]\n",
                   stderr);
        return 2;
    }

    // vomb runs as a copy in a folder of its own, where it keeps its data file; the first
    // (uncounted) run creates it, so the counted runs load and calculate saved inputs, as a
    // user's every start after the first does.
    const fs::path work = fs::temp_directory_path() / ("vomb-startup-" + std::to_string(getpid()));
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
    auto copy = [&work](const std::string& program, const std::string& folder) {
        fs::create_directories(work / folder);
        const fs::path to = work / folder / "vomb";
        fs::copy_file(program, to, fs::copy_options::overwrite_existing);
        return to.string();
    };
    const std::string vomb = copy(programs[0], "vomb");
    const std::string floor = fs::absolute(programs[1]).string();

    XServer server((work / "runtime").string());
    const std::vector<std::string> base_env{"DISPLAY=" + server.display(), "HOME=" + work.string(),
                                            "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                            "XDG_RUNTIME_DIR=" + (work / "runtime").string()};
    std::vector<std::string> gnome_env = base_env;
    gnome_env.push_back("XDG_CURRENT_DESKTOP=GNOME");
    gnome_env.push_back("XDG_SESSION_TYPE=x11");

    std::vector<Case> cases{{"floor", floor, {}, base_env, "", {}, 0, 0},
                            {"vomb", vomb, {}, base_env, "floor", {}, 0, 0}};
    for (std::size_t i = 2; i < programs.size(); ++i) {
        const std::string label = "other " + std::to_string(i - 1);
        cases.push_back({label, copy(programs[i], label), {}, base_env, "floor", {}, 0, 0});
    }
    const std::string bundled =
        self_contained.empty() ? "" : copy(self_contained, "self-contained");
    if (!bundled.empty()) {
        cases.push_back({"vomb, self-contained", bundled, {}, base_env, "floor", {}, 0, 0});
    }
    if (gnome) {
        cases.push_back({"floor, GNOME", floor, {}, gnome_env, "", {}, 0, 0});
        // Qt's own -style option: what pinning the style costs or saves on that desktop.
        cases.push_back({"floor, GNOME, Fusion",
                         floor,
                         {"-style", "Fusion"},
                         gnome_env,
                         "floor, GNOME",
                         {},
                         0,
                         0});
        cases.push_back({"vomb, GNOME", vomb, {}, gnome_env, "floor, GNOME", {}, 0, 0});
        if (!bundled.empty()) {
            cases.push_back({"vomb, self-contained, GNOME", bundled, {}, gnome_env, "floor, GNOME",
                             {}, 0, 0});
        }
    }

    for (Case& c : cases) server.Run(c);  // warm-up: page cache, fontconfig cache, data file
    for (int run = 0; run < runs; ++run) {
        for (Case& c : cases) c.samples.push_back(server.Run(c));
        std::fprintf(stderr, "\rrun %d of %d", run + 1, runs);
    }
    std::fputs("\n", stderr);
    fs::remove_all(work);

    std::map<std::string, const Case*> by_label;
    for (const Case& c : cases) by_label[c.label] = &c;
    auto map_ms = [](const Sample& s) { return s.map_ms; };
    auto paint_ms = [](const Sample& s) { return s.paint_ms; };
    auto rss = [](const Sample& s) { return s.memory.rss_mib; };
    auto dirty = [](const Sample& s) { return s.memory.private_dirty_mib; };
    auto cpu = [](const Sample& s) { return s.memory.cpu_ms; };

    std::printf(
        "%d interleaved runs per case; times from exec in ms, memory in MiB one second "
        "after the map;\nCPU: processor time of all threads in ms by then. "
        "median [interquartile range] (median against its floor's)\n\n",
        runs);
    std::printf("| case | window | GTK | to map | to first paint | CPU | Rss | Private_Dirty |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        const Case* f = c.floor.empty() ? nullptr : by_label[c.floor];
        auto cell = [&](auto field, bool ratio) {
            const std::vector<double> v = Column(c, field);
            std::ostringstream out;
            char text[96];
            std::snprintf(text, sizeof text, "%.1f [%.1f–%.1f]", Quantile(v, 0.5),
                          Quantile(v, 0.25), Quantile(v, 0.75));
            out << text;
            if (f != nullptr) {
                const double mine = Quantile(v, 0.5);
                const double theirs = Quantile(Column(*f, field), 0.5);
                if (ratio) {
                    std::snprintf(text, sizeof text, " (%.2f×)", mine / theirs);
                } else {
                    std::snprintf(text, sizeof text, " (%+.1f)", mine - theirs);
                }
                out << text;
            }
            return out.str();
        };
        int gtk = 0;
        for (const Sample& s : c.samples) gtk += s.memory.gtk_loaded ? 1 : 0;
        std::printf("| %s | %dx%d | %s | %s | %s | %s | %s | %s |\n", c.label.c_str(), c.width,
                    c.height, gtk == 0 ? "no" : (gtk == runs ? "yes" : "some runs"),
                    cell(map_ms, true).c_str(), cell(paint_ms, true).c_str(),
                    cell(cpu, true).c_str(), cell(rss, false).c_str(), cell(dirty, false).c_str());
    }
    std::printf("\nTimes compare as ratios (×), memory as the difference from the floor (MiB).\n");
    return 0;
}
