#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "signin/accounts.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kevomar"));
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.dat"));
  const kv::StoreSettings settings = kv::StoreSettings::ReadBeside(path);
  try {
    std::unique_ptr<kv::Store> store;
    if (!QFileInfo::exists(path)) {
      store = kv::CreateStore(path, settings.key);
      kv::CreateBaseTables(*store);
    } else {
      store = kv::Store::Open(path, settings.key);
    }
    kv::EnsureDefaultAccount(*store, settings.defaultPassword);
  } catch (const kv::StoreError& e) {
    QMessageBox::critical(nullptr, QStringLiteral("错误提示信息"), e.text());
    return 1;
  }
  return 0;
}
