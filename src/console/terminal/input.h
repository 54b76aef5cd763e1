#pragma once
// The input side of the terminal backend: reads the tty without waiting
// longer than asked, feeds KeyDecoder and keeps the queue of decoded keys,
// the break request and the pause. No curses here; what it needs of the
// rest of the backend comes through InputHost.
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "console/key_decoder.h"
#include "console/platform.h"
#include "console/terminal/tty.h"

namespace dozovu {

class InputHost {
 public:
  virtual ~InputHost() = default;
  virtual Nanos now() = 0;
  virtual SignalNews takeSignals() = 0;
  // Shows the screen as it stands (a pause begins, the window changed).
  virtual void present() = 0;
  // Stops like a job on Ctrl+Z and takes the terminal back on `fg`.
  virtual void suspend() = 0;
  // Continued after a stop we did not ask for.
  virtual void continued() = 0;
  virtual void resized() = 0;
  // The person cannot see the screen (only the notice shows): the program
  // is held as in a pause and keys typed meanwhile are thrown away.
  virtual bool screenHidden() { return false; }
  // End of input or a lost terminal; does not return.
  [[noreturn]] virtual void lost() = 0;
};

class TerminalInput {
 public:
  // Keys kept for the program; what comes beyond is dropped and counted
  // (break, pause and suspension are never dropped).
  static constexpr std::size_t kMaxQueuedKeys = 4096;
  // Bytes read at most per look, so that a paste cannot hold the program.
  static constexpr std::size_t kReadPerLook = std::size_t{16} * 1024;

  // Reads `fd`; also wakes on `wakeFd` (the self-pipe of the signals).
  TerminalInput(int fd, int wakeFd, InputHost& host) : fd_(fd), wakeFd_(wakeFd), host_(&host) {}

  void setUtf8(bool utf8) { decoder_ = KeyDecoder(utf8); }

  // As Platform::readKey: takes in what has arrived, holds while paused.
  std::optional<Key> readKey();
  // As Platform::wait, without the present that comes before it.
  void wait(std::optional<Nanos> deadline);
  bool takeBreak();
  std::optional<Nanos> takePauseStart();
  // As Platform::takePauseReports.
  std::vector<PauseReport> takePauseReports();

  std::size_t queuedKeys() const { return queue_.size(); }
  std::size_t droppedKeys() const { return dropped_; }

 private:
  void takeInAvailable();
  void readTty();
  void handleSignals();
  void expireIfDue();
  void process(const std::vector<KeyEvent>& events);
  void blockOnce(std::optional<Nanos> deadline);
  void holdWhilePaused();
  void suspend();
  void endKeyPause();
  void reportPause(PauseCause cause, Nanos start);

  int fd_;
  int wakeFd_;
  InputHost* host_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
  std::size_t dropped_ = 0;
  bool break_ = false;
  bool pausing_ = false;
  // A break came in: the program is on its way out, never held again.
  bool ending_ = false;
  bool newInput_ = false;
  std::optional<Nanos> pauseStart_;
  // Pauses that ended, for the run's record, and when the pause key's began.
  PauseLog pauseLog_;
  Nanos keyPauseSince_ = 0;
  std::vector<KeyEvent> events_;  // reused from look to look
};

}  // namespace dozovu
