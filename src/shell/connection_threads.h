#pragma once
// What the shell's HTTP servers on loopback share: a thread for every
// connection, and ending the connections they accepted when they stop.
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace bm {

// A thread for every connection, started when it is accepted and ended with
// it. A connection kept open (an event stream, a player reading a film)
// holds its thread for as long as it lives, so a fixed pool would let open
// connections starve the others.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  unsigned live_ = 0;
};

// Ends every connection this process accepted on `port`. A connection kept
// alive between requests waits up to the keep-alive time for the next one,
// and the server owns those sockets without telling us their numbers; at
// stop they are shut (not closed: their threads close them) so the wait ends
// at once instead of holding the exit.
void shut_accepted_connections(int port);

}  // namespace bm
