/*
 * Hashes and checks passwords with libsodium's crypto_pwhash text form. The library is started
 * once per process before either call; a failed start or an out-of-memory hash throws StoreError.
 */
#include "store/password.h"

#include <sodium.h>

#include "store/store_error.h"

namespace kv {
namespace {

void InitSodium() {
  // The function-local static calls sodium_init only on the first call and keeps its result, so
  // after a failed start every later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw StoreError(QStringLiteral("密码组件初始化失败。"));
}

}  // namespace

QString HashPassword(const QString& password) {
  InitSodium();
  const QByteArray pw = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw StoreError(QStringLiteral("内存不足，无法计算密码摘要。"));
  }
  return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& hash) {
  InitSodium();
  const QByteArray h = hash.toLatin1();
  // An empty text, or one too long to be a crypto_pwhash string, is answered false without
  // reaching libsodium.
  if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray pw = password.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), pw.constData(),
                                  static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace kv
