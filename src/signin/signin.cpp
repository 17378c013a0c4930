/*
 * Implements sign-in without widgets. The constructor seeds an empty Yhb with the default account
 * and reads every row, Pick narrows the cached rows to one chosen name, and Attempt tests only the
 * cached rows. Passwords are checked against stored hashes. A remembered sign-in is checked
 * instead against a proof kept in a separate INI file, keyed by the hex of the name, and the last
 * successful name is stored there too. The attempt counter lives in the object, so it spans every
 * click of one window.
 */
#include "signin/signin.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "signin/accounts.h"
#include "store/password.h"
#include "store/row_set.h"
#include "store/schema.h"
#include "store/store.h"
#include "ui/prompter.h"

namespace kv {

namespace {

const QString kSorryTitle = QStringLiteral("对不起！");
const QString kLastUserKey = QStringLiteral("last/user");

// Hex of the UTF-8 bytes keeps any name a plain INI key; for example "ab" becomes remembered/6162.
QString RememberKey(const QString& name) {
  return QStringLiteral("remembered/") + QString::fromLatin1(name.toUtf8().toHex());
}

}  // namespace

// A saved last name counts only while it is still among the trimmed names read at construction.
QString SignIn::LastUser() const {
  if (!rememberFile_.isEmpty()) {
    const QString last =
        QSettings(rememberFile_, QSettings::IniFormat).value(kLastUserKey).toString();
    if (names_.contains(last)) return last;
  }
  return names_.size() == 1 ? names_.front() : QString();
}

QString RememberFile(const QString& storePath) {
  return QFileInfo(storePath).absoluteDir().filePath(QStringLiteral("kevomar_remember.ini"));
}

std::unique_ptr<Store> OpenOrCreateStore(const QString& path, const QString& key) {
  if (QFileInfo::exists(path)) return OpenWorkingStore(path, key);
  auto store = CreateStore(path, key);
  CreateBaseTables(*store);
  return store;
}

SignIn::SignIn(Store& store, const QString& defaultPassword, const QString& rememberFile)
    : store_(store), rememberFile_(rememberFile) {
  if (EnsureDefaultAccount(store_, defaultPassword)) {
    hint_ = QStringLiteral("默认用户：admin  密码：") + defaultPassword;
  }
  rows_ = ReadRows(QStringLiteral("ORDER BY rowid"), {});
  // The hint survives only while Yhb holds exactly one row, named admin, whose hash still verifies
  // the default password; otherwise it is cleared.
  if (rows_.size() == 1 && rows_[0].name == kDefaultUserName &&
      VerifyPassword(defaultPassword, rows_[0].hash)) {
    hint_ = QStringLiteral("默认用户名：admin  密码：") + defaultPassword +
            QStringLiteral(" 你应该修改默认密码。");
  } else {
    hint_.clear();
  }
  for (const Row& r : rows_) names_ << r.name.trimmed();
}

std::vector<SignIn::Row> SignIn::ReadRows(const QString& tail, const QVariantList& params) {
  std::vector<Row> rows;
  auto rs = store_.Query(
      QStringLiteral("SELECT 用户名称, 用户密码, 用户类型, 密码保存 FROM Yhb ") + tail, params);
  for (int i = 0; i < rs->RecordCount(); ++i) {
    rows.push_back({rs->At(i, 0).toString(), rs->At(i, 1).toString(), rs->At(i, 2).toString(),
                    rs->At(i, 3).toString()});
  }
  return rows;
}

QString SignIn::Proof(const Row& row) const {
  QCryptographicHash h(QCryptographicHash::Sha256);
  // NUL separators keep the three fields apart. Because the hash is part of the digest, any
  // password change makes an older proof stop matching.
  h.addData((store_.key() + QChar(0) + row.name + QChar(0) + row.hash).toUtf8());
  return QString::fromLatin1(h.result().toHex());
}

bool SignIn::IsRemembered(const Row& row) const {
  if (row.flag != QLatin1String("1") || rememberFile_.isEmpty()) return false;
  QSettings ini(rememberFile_, QSettings::IniFormat);
  return ini.value(RememberKey(row.name)).toString() == Proof(row);
}

void SignIn::WriteProof(const Row& row, bool remember) {
  if (rememberFile_.isEmpty()) return;
  QSettings ini(rememberFile_, QSettings::IniFormat);
  if (remember) {
    ini.setValue(RememberKey(row.name), Proof(row));
  } else {
    ini.remove(RememberKey(row.name));
  }
}

bool SignIn::Pick(const QString& name) {
  rows_ = ReadRows(QStringLiteral("WHERE 用户名称 = ?1 ORDER BY rowid"), {name});
  picked_ = name;
  // From here on rows_ holds only the picked name's rows, so an Attempt with any other typed name
  // finds no row and counts as Wrong.
  pickedRemembered_ = !rows_.empty() && IsRemembered(rows_.front());
  return pickedRemembered_;
}

SignIn::Result SignIn::Attempt(const QString& name, const QString& password, bool remember,
                               bool useRemembered, Prompter& prompter) {
  // Checked before anything else. With five tries at the start, four wrong attempts bring the
  // counter 5→4→3→2→1, and the next click returns Exhausted without testing. Empty input never
  // uses a try.
  if (triesLeft_ == 1) return Result::Exhausted;
  if (name.isEmpty() || password.isEmpty()) {
    prompter.Inform(QStringLiteral("用户名或密码不能为空！"), kSorryTitle);
    return Result::Empty;
  }
  // The flag is written for the typed name before the password is tested, as it always was.
  store_.Exec(QStringLiteral("UPDATE Yhb SET 密码保存 = ?1 WHERE 用户名称 = ?2"),
              {remember ? QStringLiteral("1") : QStringLiteral("0"), name});
  const bool byMask = useRemembered && pickedRemembered_ && name == picked_;
  for (const Row& row : rows_) {
    if (row.name != name) continue;
    // The cached flag may predate the UPDATE above, so it is forced to "1" and only the proof file
    // decides.
    const bool ok = byMask ? IsRemembered({row.name, row.hash, row.type, QStringLiteral("1")})
                           : VerifyPassword(password, row.hash);
    if (!ok) continue;
    userName_ = row.name;
    userType_ = row.type;
    WriteProof(row, remember);
    if (!rememberFile_.isEmpty()) {
      QSettings(rememberFile_, QSettings::IniFormat).setValue(kLastUserKey, row.name);
    }
    return Result::Success;
  }
  prompter.Inform(QStringLiteral("用户名或密码错！"), kSorryTitle);
  --triesLeft_;
  return Result::Wrong;
}

}  // namespace kv
