/*
 * Moves framed messages and an optional file descriptor over a stream socket. Such a socket keeps
 * no message boundaries, so both directions loop until the full byte count has passed.
 * ReceiveMessage reads the fixed-size header first and takes the body's length from it, so a
 * failure midway leaves the stream out of step and the connection can't be used further.
 */
#include "pluginhost/PluginProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pluginhost {

bool SendAll(int socket, const std::vector<uint8_t>& bytes, int passFd)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        iovec iov{const_cast<uint8_t*>(bytes.data()) + sent, bytes.size() - sent};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        // The descriptor goes out with the first bytes only; attaching it to later pieces would
        // give the peer duplicates. An interrupted first call has sent nothing, so its retry
        // attaches it again.
        if (passFd >= 0 && sent == 0) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
        }
        // No SIGPIPE: a peer that died is a result, not the end of this process.
        const ssize_t n = sendmsg(socket, &msg, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{socket, POLLOUT, 0};
            // The five seconds apply to each wait for buffer space, not to the message as a whole.
            if (poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

namespace {

bool ReceiveAll(int socket, uint8_t* data, size_t size, int* fd)
{
    size_t got = 0;
    while (got < size) {
        iovec iov{data + got, size - got};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // Close-on-exec is set as the descriptor arrives, leaving no moment in which a program
        // started by another thread could inherit it.
        const ssize_t n = recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
                // The first descriptor is kept. Others, or one the caller did not ask for, are
                // closed here because nobody else knows their numbers.
                if (fd && *fd < 0)
                    *fd = passed;
                else
                    close(passed);
            }
        got += size_t(n);
    }
    return true;
}

} // namespace

bool ReceiveMessage(int socket, MessageHeader& header, std::vector<uint8_t>& body, int* fd)
{
    if (fd)
        *fd = -1;
    if (!ReceiveAll(socket, reinterpret_cast<uint8_t*>(&header), sizeof header, fd))
        return false;
    // Checked before the resize, so a wrong length can't cause a huge allocation.
    if (header.length > kMaxMessageBytes)
        return false;
    body.resize(header.length);
    // A length of zero succeeds without reading. A descriptor may already be in *fd even when this
    // returns false.
    return ReceiveAll(socket, body.data(), body.size(), fd);
}

} // namespace pluginhost
