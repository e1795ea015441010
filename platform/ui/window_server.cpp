/*
 * Lets one process post a window message to another process's window, found by its title. The
 * title hashes to a local socket path, and a WindowServer listens there for its target window.
 * Each client connects, writes one 20-byte frame and disconnects. The server turns that frame into
 * postMessage on the target, but only for message numbers in its allowed set. Connections are
 * capped in number, and each one is dropped after an idle timeout.
 */
#include "platform/ui/window_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/message_window.h"

namespace platform {

namespace {

// One frame: message (u32), wParam (u64), lParam (i64), little-endian.
constexpr int kFrameSize = 20;
static_assert(kFrameSize == 4 + 8 + 8, "message frame layout");

// Writes the low `bytes` bytes of v, least significant first; putLE(p, 0x0102, 4) gives 02 01 00
// 00.
void putLE(char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint64_t getLE(const char* p, int bytes) {
  std::uint64_t v = 0;
  // The unsigned char cast stops a byte of 0x80 or more from sign-extending into the upper bits.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

}  // namespace

std::string windowServerPath(std::u16string_view title) {
  // FNV-1a over the case-folded UTF-16 title.
  std::uint64_t h = 1469598103934665603ull;
  for (char16_t c : title) {
    const char16_t f = asciiLower(c);
    // Both bytes of each code unit are hashed, low byte first. After case folding, titles
    // differing only in ASCII case give the same path.
    h = (h ^ (f & 0xFF)) * 1099511628211ull;
    h = (h ^ (f >> 8)) * 1099511628211ull;
  }
  char name[40];
  // The buffer holds the prefix, 16 hex digits of the 64-bit hash and the terminator.
  std::snprintf(name, sizeof name, "kavro-window-%016llx", static_cast<unsigned long long>(h));
  return runtimePath(name);
}

WindowServer::WindowServer(QObject* parent) : QObject(parent) {}

WindowServer::~WindowServer() { close(); }

bool WindowServer::listen(MessageWindow* target, std::u16string_view title, std::initializer_list<unsigned> allowed) {
  // Listening again first closes any earlier server and its connections.
  close();
  target_ = target;
  allowed_ = allowed;
  const QString path = QString::fromStdString(windowServerPath(title));
  // Removes a socket file left behind by an earlier process, which would otherwise make listen
  // fail.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  // UserAccessOption limits connections to the same user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &WindowServer::onConnection);
  if (!server_->listen(path)) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  return true;
}

void WindowServer::close() {
  if (!server_) return;
  // Clearing first means a drop() triggered by sockets disconnecting during close finds nothing
  // and returns.
  open_.clear();  // the sockets are the server's children
  server_->close();
  delete server_;
  server_ = nullptr;
}

bool WindowServer::isListening() const { return server_ && server_->isListening(); }

void WindowServer::onConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    while (open_.size() >= static_cast<std::size_t>(kMaxConnections)) drop(open_.front());
    open_.push_back(s);
    // A child of the socket, so the timer goes away with it.
    auto* idle = new QTimer(s);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, this, [this, s] { drop(s); });
    idle->start(kIdleMs);
    connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadable(s); });
    connect(s, &QLocalSocket::disconnected, this, [this, s] { drop(s); });
    // Data may already be waiting, and readyRead might not fire again for it.
    if (s->bytesAvailable() >= kFrameSize) onReadable(s);
  }
}

void WindowServer::drop(QLocalSocket* s) {
  const auto it = std::find(open_.begin(), open_.end(), s);
  // drop is reached from the idle timer, disconnected and onReadable, so later calls for the same
  // socket do nothing.
  if (it == open_.end()) return;  // already on its way out
  open_.erase(it);
  // Signals are disconnected before abort, so abort's disconnected signal does not re-enter drop.
  s->disconnect(this);
  s->abort();
  s->deleteLater();
}

void WindowServer::onReadable(QLocalSocket* s) {
  // A partial frame waits for more readyRead; if it never completes, the idle timer drops the
  // socket.
  if (s->bytesAvailable() < kFrameSize) return;
  char frame[kFrameSize];
  if (s->read(frame, kFrameSize) != kFrameSize) return;
  const auto message = static_cast<unsigned>(getLE(frame, 4));
  const auto w = static_cast<WPARAM>(getLE(frame + 4, 8));
  const auto l = static_cast<LPARAM>(getLE(frame + 12, 8));
  // One frame per connection; anything else on it is ignored.
  drop(s);
  // A message outside the allowed set is discarded silently. An allowed one is posted, not sent,
  // so it runs later on the window's thread.
  if (target_ && allowed_.count(message)) target_->postMessage(message, w, l);
}

bool postToOtherProcess(std::u16string_view title, unsigned message, WPARAM w, LPARAM l, int timeoutMs) {
  QLocalSocket s;
  s.connectToServer(QString::fromStdString(windowServerPath(title)));
  // False when nothing listens at the path within the timeout, for instance when no window has
  // that title.
  if (!s.waitForConnected(timeoutMs)) return false;
  char frame[kFrameSize];
  putLE(frame, message, 4);
  putLE(frame + 4, static_cast<std::uint64_t>(w), 8);
  putLE(frame + 12, static_cast<std::uint64_t>(l), 8);
  if (s.write(frame, kFrameSize) != kFrameSize) return false;
  if (s.bytesToWrite() > 0 && !s.waitForBytesWritten(timeoutMs)) return false;
  s.disconnectFromServer();
  // Waits for the close so the frame is flushed before the socket is destroyed.
  if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(timeoutMs);
  return true;
}

bool otherProcessHasWindow(std::u16string_view title, int timeoutMs) {
  // True only means a server accepted the frame; its window receives WM_NULL only if that number
  // is allowed.
  return postToOtherProcess(title, WM_NULL, 0, 0, timeoutMs);
}

}  // namespace platform
