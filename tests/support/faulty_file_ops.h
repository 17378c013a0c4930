#pragma once

#include <QString>
#include <cerrno>

#include "store/file_ops.h"

namespace kv::test {

// The real file operations, except that the `nth` call (1-based) of operation `op` fails with
// `error` and changes nothing: a full disk at a write or sync, a refused rename, and so on.
class FaultyFileOps : public FileOps {
 public:
  enum class Op { OpenCreate, OpenExisting, OpenLock, Write, Sync, Close, Rename, Remove };

  FaultyFileOps(Op op, int nth, int error) : op_(op), nth_(nth), error_(error) {}

  int Open(const QString& path, Mode mode, bool ownerOnly) override {
    const Op op = mode == Mode::Create ? Op::OpenCreate
                  : mode == Mode::Lock ? Op::OpenLock
                                       : Op::OpenExisting;
    if (Hit(op)) return -1;
    return real().Open(path, mode, ownerOnly);
  }
  bool Write(int fd, const QByteArray& data) override {
    return !Hit(Op::Write) && real().Write(fd, data);
  }
  bool Sync(int fd) override { return !Hit(Op::Sync) && real().Sync(fd); }
  bool Close(int fd) override {
    if (Hit(Op::Close)) {
      real().Close(fd);  // the descriptor is gone either way, as with close(2)
      return false;
    }
    return real().Close(fd);
  }
  bool Rename(const QString& from, const QString& to) override {
    return !Hit(Op::Rename) && real().Rename(from, to);
  }
  bool Remove(const QString& path) override { return !Hit(Op::Remove) && real().Remove(path); }
  int LastError() const override { return failed_ ? error_ : real().LastError(); }

  bool fired() const { return fired_; }

 private:
  static FileOps& real() { return SystemFileOps(); }
  bool Hit(Op op) {
    failed_ = false;
    if (op != op_ || ++count_ != nth_) return false;
    failed_ = fired_ = true;
    return true;
  }

  Op op_;
  int nth_;
  int error_;
  int count_ = 0;
  bool failed_ = false;
  bool fired_ = false;
};

}  // namespace kv::test
