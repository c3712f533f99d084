// A minimal X session manager (XSMP over ICE, libSM's server side) for the session tests: it
// accepts clients, and on a command line read from standard input sends them a request.
//   save   SaveYourself: both the data and the state, no shutdown, no interaction; the
//          checkpoint a session manager takes before a logout
//   die    Die
// What happens is printed to standard output, one line per event, flushed at once:
//   listening <SESSION_MANAGER value>     registered <client id>
//   done <1|0>   (SaveYourselfDone and its success flag)     closed
// Only the local (Unix socket) transport is offered, and any local client is let in.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
}

namespace {

struct Client {
    IceConn ice = nullptr;
    SmsConn sms = nullptr;
};

std::vector<Client> g_clients;
int g_next_id = 1;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Bool LetIn(char* /*host_name*/) { return True; }

Status RegisterClient(SmsConn sms, SmPointer /*data*/, char* previous_id) {
    std::string id = previous_id != nullptr ? previous_id : "";
    if (previous_id != nullptr) std::free(previous_id);
    if (id.empty()) {
        char* generated = SmsGenerateClientID(sms);
        if (generated != nullptr) {
            id = generated;
            std::free(generated);
        } else {
            id = "1vomb-test-" + std::to_string(g_next_id++);
        }
    }
    SmsRegisterClientReply(sms, const_cast<char*>(id.c_str()));
    Say("registered " + id);
    return 1;
}

void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn sms, SmPointer, Bool success) {
    Say(std::string("done ") + (success ? "1" : "0"));
    SmsSaveComplete(sms);
}

void CloseConnection(SmsConn sms, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    for (auto it = g_clients.begin(); it != g_clients.end(); ++it) {
        if (it->sms == sms) {
            IceConn ice = it->ice;
            g_clients.erase(it);
            SmsCleanUp(sms);
            IceSetShutdownNegotiation(ice, False);
            IceCloseConnection(ice);
            break;
        }
    }
    Say("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char** /*failure_reason*/) {
    g_clients.push_back({SmsGetIceConnection(sms), sms});
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
            SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

void RunCommand(const std::string& command) {
    if (command != "save" && command != "die") {
        Say("unknown " + command);
        return;
    }
    for (const Client& client : g_clients) {
        if (command == "save") {
            SmsSaveYourself(client.sms, SmSaveBoth, False, SmInteractStyleNone, False);
        } else {
            SmsDie(client.sms);
        }
    }
}

// A connection that ended without the client's own close: its SM side is cleaned up here.
void Forget(IceConn ice) {
    for (auto it = g_clients.begin(); it != g_clients.end(); ++it) {
        if (it->ice == ice) {
            SmsCleanUp(it->sms);
            g_clients.erase(it);
            Say("closed");
            break;
        }
    }
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

}  // namespace

int main() {
    // ICE's default answer to a broken connection is exit(); a client killed outright is a case
    // the tests make on purpose, and IceProcessMessages reports it to the loop below.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = "";
    if (SmsInitialize("vomb-test", "1.0", NewClient, nullptr, LetIn, sizeof error, error) == 0) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int listen_count = 0;
    IceListenObj* listeners = nullptr;
    if (IceListenForConnections(&listen_count, &listeners, sizeof error, error) == 0) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // Only the local transports: nothing of the test's is offered on the network.
    std::vector<IceListenObj> local;
    std::string address;
    for (int i = 0; i < listen_count; ++i) {
        char* id = IceGetListenConnectionString(listeners[i]);
        if (std::strncmp(id, "local/", 6) == 0) {
            local.push_back(listeners[i]);
            IceSetHostBasedAuthProc(listeners[i], LetIn);
            if (!address.empty()) address += ',';
            address += id;
        }
        std::free(id);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local ICE transport\n");
        return 1;
    }
    Say("listening " + address);

    std::vector<IceConn> connections;  // every accepted connection, registered as a client or not
    std::string pending;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : local) {
            fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        }
        for (IceConn ice : connections) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;

        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) return 0;  // the test closed its end
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                RunCommand(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        std::vector<IceConn> still_open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            IceConn ice = connections[i];
            if (fds[1 + local.size() + i].revents == 0) {
                still_open.push_back(ice);
                continue;
            }
            switch (IceProcessMessages(ice, nullptr, nullptr)) {
                case IceProcessMessagesSuccess:
                    still_open.push_back(ice);
                    break;
                case IceProcessMessagesIOError:
                    Forget(ice);
                    break;
                case IceProcessMessagesConnectionClosed:
                    break;  // closed by the client's own request, already cleaned up
            }
        }
        connections = still_open;
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (fds[1 + i].revents == 0) continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(local[i], &status);
            if (ice != nullptr) connections.push_back(ice);
        }
    }
}
