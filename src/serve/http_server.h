#pragma once
// The class server on the network, through libmicrohttpd: bounded
// connections, bodies and time per request; every answer with the page's
// content policy, nosniff and no-referrer.
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "serve/service.h"

struct MHD_Daemon;

namespace dozovu::serve {

struct Limits {
  unsigned connections = 1000;
  unsigned threads = 8;
  unsigned idleSeconds = 15;     // a connection that sends nothing for this long is closed
  unsigned requestSeconds = 30;  // the longest a request's body may take to arrive
};

class HttpServer {
 public:
  // Listens on `address` (port 0: any free one). Null with `error` (one
  // line in Czech) when it cannot.
  static std::unique_ptr<HttpServer> start(Service& service, const sockaddr_storage& address,
                                           const Limits& limits, std::string& error);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // Takes no new connections; the requests in hand go on. Then stop() waits
  // up to `seconds` for them and closes everything.
  void quiesce();
  void stop(int seconds);

  struct Context;  // one request's, while it lasts

 private:
  HttpServer(Service& service, const Limits& limits) : service_(service), limits_(limits) {}

  Service& service_;
  Limits limits_;
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<int> inHand_{0};

  friend struct Handlers;
};

}  // namespace dozovu::serve
