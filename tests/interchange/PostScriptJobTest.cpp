// The PostScript job's comments and screen lines: a document's name cannot
// add PostScript of its own, and screen angles wrap round the circle.
#include <gtest/gtest.h>

#include "interchange/core/PostScriptJob.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string JobFor(const std::string& title)
{
    CPostScriptDC dc(72, CSize(595, 842), CPoint(0, 0), CSize(595, 842));
    dc.StartDoc(title);
    dc.StartPage();
    dc.TextOut(10, 10, CString(title.c_str()));
    dc.EndPage();
    dc.EndDoc();
    return dc.GetText();
}

// What Ghostscript prints while it runs the job.
std::string RunGhostscript(const std::string& job)
{
    const std::string path = "/tmp/psjob-" + std::to_string(getpid()) + ".ps";
    std::ofstream(path, std::ios::binary) << job;
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    std::remove(path.c_str());
    return out;
}

}  // namespace

TEST(PostScriptJob, DocumentNameStaysInsideItsComment)
{
    const std::string injected = "holiday\n%%EndComments\n(INJECTED) print flush\n%%.png";
    const std::string job = JobFor(injected);
    // Each DSC comment is one line; nothing of the name starts a line.
    std::istringstream lines(job);
    std::string line;
    int titles = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.rfind("(INJECTED)", 0), 0u) << line;
        if (line.rfind("%%Title:", 0) == 0) {
            ++titles;
            EXPECT_EQ(line, "%%Title: holiday%%EndComments(INJECTED) print flush%%.png");
        }
    }
    EXPECT_EQ(titles, 1);

    // A name outside printable ASCII goes in as a string literal.
    const std::string accented = JobFor("\xC3\xA9t\xC3\xA9 (1)\r.png");
    EXPECT_NE(accented.find("%%Title: (\\303\\251t\\303\\251 \\(1\\).png)\n"), std::string::npos) << accented;

    if (std::system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(RunGhostscript(job), "");
}

TEST(PostScriptJob, ScreenAnglesWrapRoundTheCircle)
{
    const struct {
        double given, sent;
    } cases[] = {{-15, 345}, {375, 15}, {360, 0}, {720.5, 0.5}, {45, 45}, {-360, 0}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ScreenAngle(c.given), c.sent) << c.given;
        char expected[96];
        std::snprintf(expected, sizeof expected, "60.000000 %f currentscreen", c.sent);
        EXPECT_EQ(FormatScreenLine(60, c.given).rfind(expected, 0), 0u) << FormatScreenLine(60, c.given);
    }
    EXPECT_EQ(ScreenAngle(std::numeric_limits<double>::quiet_NaN()), 0.0);
}
