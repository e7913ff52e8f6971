// A test that runs its body again in a child process with another system locale ends as that
// child ended: a child that skipped skips it, one that failed or crashed fails it.
#include "support/TestSupport.h"

#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const char *const kEnd = "TQ35X_LOCALE_PROBE_END";

// Run by the test below: it runs its body in a German child, which ends as TQ35X_LOCALE_PROBE_END
// tells it.
TEST(LocaleChildProbe, EndsAsTold) {
    const QString end = qEnvironmentVariable(kEnd);
    if (end.isEmpty())
        GTEST_SKIP() << "runs only as the child of LocaleChild";
    if (!testsupport::RunsInLocale("de_DE.UTF-8"))
        return;
    EXPECT_EQ(QLocale::system().name(), "de_DE");
    if (end == QLatin1String("skip"))
        GTEST_SKIP() << "the child skipped";
    if (end == QLatin1String("fail"))
        ADD_FAILURE() << "the child failed";
    if (end == QLatin1String("crash"))
        std::abort();
}

TEST(LocaleChild, TheTestEndsAsItsChildEnded) {
    const struct {
        const char *childEnd;
        testsupport::ChildTestRun::Outcome testOutcome;
    } cases[] = {
        {"pass", testsupport::ChildTestRun::Passed},
        {"skip", testsupport::ChildTestRun::Skipped},
        {"fail", testsupport::ChildTestRun::Failed},
        {"crash", testsupport::ChildTestRun::Failed},
    };
    for (const auto &c : cases) {
        const testsupport::ChildTestRun run =
            testsupport::RunTestInChild(QStringLiteral("LocaleChildProbe.*"), {{kEnd, QString::fromLatin1(c.childEnd)}});
        EXPECT_EQ(run.outcome, c.testOutcome) << c.childEnd << ":\n" << run.output.toStdString();
    }
}

}  // namespace
