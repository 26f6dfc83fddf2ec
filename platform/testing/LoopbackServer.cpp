#include "platform/testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <httplib.h>

namespace Platform {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    // Answers go out at once (headers and body are separate writes).
    server_->set_tcp_nodelay(true);
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Start() {
    // Binding on the caller's thread means port_ is set, and Url() usable, before the serving
    // thread exists; a failed bind throws with no thread to join.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        loopEnded_ = true;
    });
    // Bound already: connections wait in the backlog until the loop runs. A stop
    // before the loop runs would be missed (the loop would then accept for ever),
    // so wait for it, however long a busy machine takes to start the thread (the
    // loop either runs or ends at once).
    while (!server_->is_running() && !loopEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::Stop() {
    // The flag goes up before the join, so handlers waiting in SleepUnlessStopping return early;
    // otherwise the join would last as long as their stall. With no running thread, as on a second
    // call, nothing more happens.
    stopping_ = true;
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LoopbackServer::SleepUnlessStopping(int ms) const {
    // Sleeping in 5 ms slices against a steady clock bounds how late a stop is noticed, and
    // changes to the wall clock do not matter.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stopping_;
}

namespace {

int ListenLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("cannot make a socket");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back below.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

RawLoopbackServer::RawLoopbackServer(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
    listener_ = ListenLoopback(port_);
    // Started last, because Run reads listener_ at once.
    thread_ = std::thread([this] { Run(); });
}

RawLoopbackServer::~RawLoopbackServer() {
    stopping_ = true;
    // Run polls listener_ and appends to open_ without a lock, so the descriptors may be closed
    // only after the join.
    thread_.join();
    for (int fd : open_) ::close(fd);
    ::close(listener_);
}

std::string RawLoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawLoopbackServer::Run() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms timeout brings the loop back to stopping_ even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        // Counted before the mode acts, so a client that has seen its reset or reply finds itself
        // in accepted().
        ++accepted_;
        switch (mode_) {
            case Mode::Silent: open_.push_back(fd); break;  // kept open, never answered
            case Mode::Reset: {
                // Lingering on with a time of zero makes close() drop the connection with a reset.
                linger hard{1, 0};  // close with a reset instead of an orderly end
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                char buffer[4096];
                pollfd r{fd, POLLIN, 0};
                // Waits at most one second for the client to send something, so a silent client
                // cannot hold the thread for ever.
                if (::poll(&r, 1, 1000) > 0) (void)::recv(fd, buffer, sizeof buffer, 0);
                ::close(fd);
                break;
            }
            case Mode::Reply: {
                char buffer[4096];
                pollfd r{fd, POLLIN, 0};
                if (::poll(&r, 1, 1000) > 0) (void)::recv(fd, buffer, sizeof buffer, 0);
                (void)::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(fd);
                break;
            }
        }
    }
}

RefusingLoopbackPort::RefusingLoopbackPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) throw std::runtime_error("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        throw std::runtime_error("cannot bind a loopback port");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() { ::close(socket_); }

std::string RefusingLoopbackPort::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace Platform
