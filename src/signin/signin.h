#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv {

class Prompter;
class Store;

// The file beside the store that holds remembered sign-ins; kept apart from kevomar.ini so that
// writing it never rewrites the user's own settings file.
QString RememberFile(const QString& storePath);

// Start-up: opens the store at `path`, or creates it with the base tables when no file or
// folder of that name exists. Throws StoreError.
std::unique_ptr<Store> OpenOrCreateStore(const QString& path, const QString& key);

// The sign-in of SignInWindow without its widgets.
//
// Remembered sign-in: no password is ever stored or shown. Yhb.密码保存 holds the remember flag,
// written for every attempt as before. A successful sign-in with "记住密码" ticked also writes a
// proof into RememberFile() beside the store (section "remembered"): a SHA-256 digest of the
// store key, the user name and the user's current password hash. Picking a name whose flag is 1
// and whose proof matches shows a mask in the password box; signing in with the untouched mask
// signs that user in. A changed password (new hash) or a cleared tick ends the remembering, and
// nobody can set a proof from the sign-in window without knowing the password.
class SignIn {
 public:
  enum class Result { Empty, Wrong, Success, Exhausted };

  // Writes the default account into an empty Yhb and reads every row.
  SignIn(Store& store, const QString& defaultPassword, const QString& rememberFile);

  // The default-account hint, empty when admin no longer has the default password.
  const QString& Hint() const { return hint_; }
  // The names of Yhb in stored order, blanks trimmed.
  const QStringList& Names() const { return names_; }
  int triesLeft() const { return triesLeft_; }
  // The name to offer first: the last one signed in on this store, or the only one there is;
  // empty when neither is known.
  QString LastUser() const;

  // A name picked from the list: from now on only that name's row is tested. True when the
  // name is remembered (the window shows the mask and ticks "记住密码").
  bool Pick(const QString& name);

  // One click of "确 定". `useRemembered` says the password box still holds the untouched mask
  // of the picked, remembered name. Shows the messages of a refused attempt.
  Result Attempt(const QString& name, const QString& password, bool remember, bool useRemembered,
                 Prompter& prompter);

  // The signed-in user after Result::Success.
  const QString& userName() const { return userName_; }
  const QString& userType() const { return userType_; }

 private:
  struct Row {
    QString name;
    QString hash;
    QString type;
    QString flag;
  };
  std::vector<Row> ReadRows(const QString& tail, const QVariantList& params);
  QString Proof(const Row& row) const;
  bool IsRemembered(const Row& row) const;
  void WriteProof(const Row& row, bool remember);

  Store& store_;
  QString rememberFile_;
  QString hint_;
  QStringList names_;
  std::vector<Row> rows_;
  QString picked_;
  bool pickedRemembered_ = false;
  int triesLeft_ = 5;
  QString userName_;
  QString userType_;
};

}  // namespace kv
