// The floor for a key's round trip through a pseudo-terminal: puts its tty
// in raw mode, says "R" once ready, then writes back each byte it reads,
// one at a time. key_latency sets the program's figures against it.
#include <termios.h>
#include <unistd.h>

int main() {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return 1;
  cfmakeraw(&mode);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return 1;
  if (write(STDOUT_FILENO, "R", 1) != 1) return 1;
  char c = 0;
  while (read(STDIN_FILENO, &c, 1) == 1) {
    if (write(STDOUT_FILENO, &c, 1) != 1) return 1;
  }
  return 0;
}
