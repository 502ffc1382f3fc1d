#include "Tools/TestServers/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string Trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Reads more bytes into the buffer; false at the end of the stream or on an error.
bool ReadMore(int socket, std::string& buffer)
{
    char chunk[4096];
    ssize_t count = recv(socket, chunk, sizeof(chunk), 0);
    if (count <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(count));
    return true;
}

// Reads the chunked body from `buffer` at `position`, reading more as needed.
bool ReadChunkedBody(int socket, std::string& buffer, size_t position, std::string& body)
{
    for (;;)
    {
        size_t lineEnd;
        while ((lineEnd = buffer.find("\r\n", position)) == std::string::npos)
            if (!ReadMore(socket, buffer))
                return false;
        size_t size = std::strtoul(buffer.substr(position, lineEnd - position).c_str(), nullptr, 16);
        position = lineEnd + 2;
        if (size == 0)
            return true;
        while (buffer.size() < position + size + 2)
            if (!ReadMore(socket, buffer))
                return false;
        body.append(buffer, position, size);
        position += size + 2;
    }
}
} // namespace

const std::string* LoopbackHttpServer::Request::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (EqualsIgnoringCase(header.first, name))
            return &header.second;
    return nullptr;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_Handler(std::move(handler))
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 16) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(m_WakePipe) != 0)
        throw std::runtime_error("the loopback server could not listen");
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    char wake = 1;
    (void)!write(m_WakePipe[1], &wake, 1);
    m_Thread.join();
    close(m_Listener);
    close(m_WakePipe[0]);
    close(m_WakePipe[1]);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

std::string LoopbackHttpServer::Response(int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body, bool withLength)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& header : headers)
        text += header.first + ": " + header.second + "\r\n";
    if (withLength)
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + body;
}

void LoopbackHttpServer::Run()
{
    for (;;)
    {
        pollfd watched[2] = {{m_Listener, POLLIN, 0}, {m_WakePipe[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents != 0)
            return;
        int client = accept(m_Listener, nullptr, nullptr);
        if (client >= 0)
        {
            Serve(client);
            close(client);
        }
    }
}

void LoopbackHttpServer::Serve(int socket)
{
    std::string buffer;
    size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(socket, buffer))
            return;
    Request request;
    size_t lineEnd = buffer.find("\r\n");
    std::string requestLine = buffer.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    size_t position = lineEnd + 2;
    while (position < headerEnd)
    {
        size_t end = buffer.find("\r\n", position);
        std::string line = buffer.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
        position = end + 2;
    }
    position = headerEnd + 4;
    const std::string* encoding = request.Header("Transfer-Encoding");
    if (encoding != nullptr && EqualsIgnoringCase(*encoding, "chunked"))
    {
        request.chunked = true;
        if (!ReadChunkedBody(socket, buffer, position, request.body))
            return;
    }
    else if (const std::string* length = request.Header("Content-Length"))
    {
        size_t size = std::strtoul(length->c_str(), nullptr, 10);
        while (buffer.size() < position + size)
            if (!ReadMore(socket, buffer))
                return;
        request.body = buffer.substr(position, size);
    }
    size_t index;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        index = m_Requests.size();
        m_Requests.push_back(request);
    }
    std::string response = m_Handler(request, index);
    size_t sent = 0;
    while (sent < response.size())
    {
        ssize_t count = send(socket, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
    shutdown(socket, SHUT_WR);
    // Drain what the client still sends, so that closing does not reset the connection
    // before the client has read the response.
    char rest[256];
    while (recv(socket, rest, sizeof(rest), 0) > 0)
    {
    }
}
