// The kit (app/ui) is shown by every feature and knows none of them: it includes the core,
// the platform and itself, never the program's data, engine or a feature.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(KitLayering, TheKitIncludesNoServiceAndNoFeature)
{
    const QDir kit(QStringLiteral(SORVANEL_TEST_SOURCE_DIR "/../app/ui"));
    const QStringList files = kit.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    const QRegularExpression appInclude(QStringLiteral(R"re(^\s*#\s*include\s*"app/(?!ui/)([^"]+)")re"),
                                        QRegularExpression::MultilineOption);
    for (const QString &name : files) {
        QFile file(kit.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = appInclude.globalMatch(source); it.hasNext();)
            ADD_FAILURE() << name.toStdString() << " includes app/" << it.next().captured(1).toStdString();
    }
}
