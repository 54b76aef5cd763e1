/*
 * Puts the service on the network through libmicrohttpd. The library calls onRequest() several
 * times per request: first with the headers, then with pieces of the body, then once more to ask
 * for the answer. A Context carries the request between those calls, and onCompleted() frees it.
 * The counter inHand_ follows the contexts, and stop() waits on it, so each context must be
 * counted in and out exactly once.
 */
#include "serve/http_server.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace dozovu::serve {

// Made on a request's first call and deleted in onCompleted(). `since` starts the clock for the
// body, `limit` is the body size allowed for its route, and `answered` keeps a second reply from
// being queued.
struct HttpServer::Context {
  Request request;
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  std::size_t limit = 0;
  bool answered = false;
};

struct Handlers {
  static MHD_Result queue(MHD_Connection* connection, Reply reply);
  static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* upload,
                              std::size_t* uploadSize, void** context);
  static void onCompleted(void* self, MHD_Connection* connection, void** context,
                          MHD_RequestTerminationCode code);
};

// Builds the response from one of three sources, tried in order: an open descriptor, a shared file
// in memory, or the reply's own body. MHD_NO makes the library close the connection.
MHD_Result Handlers::queue(MHD_Connection* connection, Reply reply) {
  MHD_Response* response = nullptr;
  if (reply.fd >= 0) {
    response = MHD_create_response_from_fd64(reply.fdSize, reply.fd);
    // The response takes over the descriptor and closes it in the end; when none was made, it has
    // to be closed here or it would leak.
    if (response == nullptr) close(reply.fd);
  } else if (reply.file != nullptr) {
    // The file's bytes are sent without a copy, so they must stay in place until the response is
    // done. The body below is copied, since `reply` is gone when this method returns.
    response = MHD_create_response_from_buffer(reply.file->bytes.size(),
                                               const_cast<char*>(reply.file->bytes.data()),
                                               MHD_RESPMEM_PERSISTENT);
  } else {
    response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(),
                                               MHD_RESPMEM_MUST_COPY);
  }
  if (response == nullptr) return MHD_NO;
  if (reply.status != 204) MHD_add_response_header(response, "Content-Type", reply.type.c_str());
  MHD_add_response_header(response, "Content-Security-Policy", kContentPolicy);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  if (reply.noStore) MHD_add_response_header(response, "Cache-Control", "no-store");
  for (const auto& [name, value] : reply.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  // This gives up our own reference only; a queued response is kept by the library until it has
  // been sent.
  MHD_destroy_response(response);
  return queued;
}

namespace {

std::optional<std::string> argument(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

MHD_Result Handlers::onRequest(void* self, MHD_Connection* connection, const char* url,
                               const char* method, const char* /*version*/, const char* upload,
                               std::size_t* uploadSize, void** context) {
  auto* server = static_cast<HttpServer*>(self);
  auto* ctx = static_cast<HttpServer::Context*>(*context);
  // The first call has the headers but no body yet. It fills in the request and returns MHD_YES
  // without a reply, so that the body gets read.
  if (ctx == nullptr) {
    ctx = new HttpServer::Context;
    *context = ctx;
    server->inHand_.fetch_add(1);
    ctx->request.method = method;
    ctx->request.path = url;
    ctx->request.token = argument(connection, "t");
    ctx->request.key = argument(connection, "k");
    ctx->request.candidate = argument(connection, "candidate");
    const char* type =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
    if (type != nullptr) ctx->request.contentType = type;
    Routed routed = routeOf(ctx->request.path);
    ctx->limit = routed.route == Route::kAlive ? kMaxBeatBytes : kMaxBodyBytes;
    // A body announced too large is refused before any of it is read.
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    // A body of exactly the limit is let through. One without an announced length, such as a
    // chunked one, is caught by the running count further down.
    if (length != nullptr && std::strtoull(length, nullptr, 10) > ctx->limit) {
      ctx->request.bodyTooLarge = true;
      ctx->answered = true;
      return queue(connection, server->service_.handle(ctx->request));
    }
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    // The time is checked as a piece arrives; a connection that goes silent falls under the idle
    // timeout instead.
    if (std::chrono::steady_clock::now() - ctx->since >
        std::chrono::seconds(server->limits_.requestSeconds))
      return MHD_NO;  // a body that trickles in is cut off
    if (!ctx->request.bodyTooLarge && ctx->request.body.size() + *uploadSize <= ctx->limit) {
      ctx->request.body.append(upload, *uploadSize);
    } else {
      // The flag stays set, so later pieces are dropped even though the body is empty again. The
      // rest is still read, and the service then answers with the flag in the request.
      ctx->request.bodyTooLarge = true;
      ctx->request.body.clear();
    }
    *uploadSize = 0;
    // Setting the size to zero above tells the library that the whole piece was used; otherwise it
    // would offer the remainder again.
    return MHD_YES;
  }
  if (ctx->answered) return MHD_YES;
  ctx->answered = true;
  return queue(connection, server->service_.handle(ctx->request));
}

// Runs for requests that broke off as well as for answered ones, so the counter also comes down
// when a client hangs up halfway.
void Handlers::onCompleted(void* self, MHD_Connection* /*connection*/, void** context,
                           MHD_RequestTerminationCode /*code*/) {
  auto* ctx = static_cast<HttpServer::Context*>(*context);
  if (ctx == nullptr) return;
  delete ctx;
  *context = nullptr;
  static_cast<HttpServer*>(self)->inHand_.fetch_sub(1);
}

std::unique_ptr<HttpServer> HttpServer::start(Service& service, const sockaddr_storage& address,
                                              const Limits& limits, std::string& error) {
  // The server is on the heap before the daemon starts, because its address is handed to both
  // callbacks and must not change afterwards.
  std::unique_ptr<HttpServer> server(new HttpServer(service, limits));
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
  if (address.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  // The port argument of 0 has no effect here: the address option decides where to listen.
  server->daemon_ = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &Handlers::onRequest, server.get(), MHD_OPTION_SOCK_ADDR,
      reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, limits.threads,
      MHD_OPTION_CONNECTION_LIMIT, limits.connections, MHD_OPTION_CONNECTION_TIMEOUT,
      limits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(32 * 1024),
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED, &Handlers::onCompleted,
      server.get(), MHD_OPTION_END);
  if (server->daemon_ == nullptr) {
    error = std::string("dozovu: na adrese nelze naslouchat: ") +
            (errno != 0 ? std::strerror(errno) : "neznama chyba") + ".";
    // The server is destroyed on this return; its null daemon_ makes the destructor skip the stop.
    return nullptr;
  }
  return server;
}

HttpServer::~HttpServer() {
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

// Asks the daemon for the port really bound, which is how a caller that started on port 0 learns
// its number. 0 means it could not be told.
std::uint16_t HttpServer::port() const {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  return info == nullptr ? 0 : info->port;
}

void HttpServer::quiesce() {
  // The library hands the listening socket back to the caller, who must close it. With internal
  // threads this call needs MHD_USE_ITC, set in start().
  MHD_socket listening = MHD_quiesce_daemon(daemon_);
  if (listening != MHD_INVALID_SOCKET) close(listening);
}

void HttpServer::stop(int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Looks every 20 ms and leaves early once nothing is in hand. With `seconds` 0 it does not wait
  // at all.
  while (inHand_.load() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  MHD_stop_daemon(daemon_);
  // Cleared so that the destructor does not stop the same daemon twice.
  daemon_ = nullptr;
}

}  // namespace dozovu::serve
