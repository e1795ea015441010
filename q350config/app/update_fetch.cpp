#include "q350config/app/update_fetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace q350app {

namespace {

constexpr char kDefaultBase[] = "https://download.kavro.example";

bool fileBase() { return UpdateBase().startsWith(QLatin1String("file://"), Qt::CaseInsensitive); }

// Writes the whole of `bytes` to target through "<target>.part".
bool commit(const QByteArray& bytes, const std::string& target) {
  const QString path = QString::fromStdString(target);
  const QString part = path + QLatin1String(".part");
  QFile out(part);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write or a failed flush counts as failure: the part file is then removed instead of
  // renamed.
  const bool written = out.write(bytes) == bytes.size() && out.flush();
  out.close();
  // FetchFile has already removed the target, so the rename does not have to replace an existing
  // file.
  if (!written || std::rename(part.toStdString().c_str(), target.c_str()) != 0) {
    QFile::remove(part);
    return false;
  }
  return true;
}

}  // namespace

QString UpdateBase() {
  // Trailing slashes are chopped so that appended paths such as "/software/q350/update.xml" join
  // with exactly one slash.
  QString base = qEnvironmentVariableIsSet("KAVRO_UPDATE_BASE") ? qEnvironmentVariable("KAVRO_UPDATE_BASE")
                                                                 : QString::fromLatin1(kDefaultBase);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

QString VersionText(int number) {
  // Hundreds, tens and units become the three parts: 107 gives 1, 0 and 7, so "1.0.7"; 1234 gives
  // "12.3.4".
  return QStringLiteral("%1.%2.%3").arg(number / 100).arg(number / 10 % 10).arg(number % 10);
}

QString ManifestAddress() { return UpdateBase() + QLatin1String("/software/q350/update.xml"); }

bool IsAcceptedAddress(const QString& address) {
  // StrictMode rejects a malformed address instead of repairing it.
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return !url.host().isEmpty();
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 || !fileBase()) return false;
  // Under the base folder, and no way out of it.
  const QString base = QDir::cleanPath(QUrl(UpdateBase()).toLocalFile()) + QLatin1Char('/');
  const QString local = QDir::cleanPath(url.toLocalFile());
  return local.startsWith(base);
}

bool FileHasSha256(const std::string& path, const QString& hexDigest) {
  // Surrounding blanks are ignored and upper case is allowed; anything but exactly 64 hex digits
  // returns false before the file is read.
  const QByteArray wanted = hexDigest.trimmed().toLatin1().toLower();
  if (wanted.size() != 64) return false;
  for (const char c : wanted)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  std::string bytes;
  if (!platform::readFile(path, bytes)) return false;
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())),
                                                     QCryptographicHash::Sha256);
  // toHex gives lower-case digits, which is why the wanted digest was lowered.
  return digest.toHex() == wanted;
}

bool FetchFile(const QString& address, const std::string& target, int timeoutMs, QString* reason) {
  // Records the reason only when a pointer was given, and always yields false so it can end a
  // return.
  const auto failed = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  const auto committed = [&](const QByteArray& bytes) {
    return commit(bytes, target) || failed(QStringLiteral("%1 cannot be written").arg(QString::fromStdString(target)));
  };
  // Removed first, so any failure below leaves nothing at the target, even a file that was there
  // before.
  QFile::remove(QString::fromStdString(target));
  if (!IsAcceptedAddress(address)) return failed(QStringLiteral("only https addresses are fetched"));
  const QUrl url(address.trimmed());
  if (url.isLocalFile()) {
    std::string bytes;
    // encodeName gives the path in the local file-name encoding that readFile expects.
    const std::string local = QFile::encodeName(url.toLocalFile()).toStdString();
    if (!platform::readFile(local, bytes)) return failed(QString::fromLocal8Bit(std::strerror(errno)));
    return committed(QByteArray::fromStdString(bytes));
  }

  QNetworkAccessManager net;
  QNetworkRequest request(url);
  // A redirect may not leave https.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = net.get(request);
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  bool timedOut = false;
  // abort makes the reply finish, which quits the loop as well.
  QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  limit.start(timeoutMs);
  // The wait is skipped when the reply is already finished; ExcludeUserInputEvents keeps clicks
  // away from the rest of the program meanwhile.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  limit.stop();
  const QByteArray bytes = reply->readAll();
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // Tested before the error, because an aborted reply also reports an error.
  if (timedOut) return failed(QStringLiteral("no answer within %1 ms").arg(timeoutMs));
  if (reply->error() != QNetworkReply::NoError) return failed(reply->errorString());
  // reply->url() is the address after any redirects.
  if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
    return failed(QStringLiteral("redirected away from https"));
  // Checked only when the server sent a length: an announced 1000 bytes with 600 received gives
  // "600 of 1000 bytes arrived".
  if (length.isValid() && length.toLongLong() != bytes.size())
    return failed(QStringLiteral("%1 of %2 bytes arrived").arg(bytes.size()).arg(length.toLongLong()));
  return committed(bytes);
}

}  // namespace q350app
