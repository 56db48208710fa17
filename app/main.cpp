#include "app/app_data.h"
#include "core/json_store.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlow"));

    const auto directory = JSONStore::defaultDirectory();
    if (!directory) {
        std::fprintf(stderr, "sorvanel: no home folder for the data folder\n");
        return 1;
    }
    JSONStore store(*directory);
    AppData data(store);
    return 0;
}
