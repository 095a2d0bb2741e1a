// The script of the simulated program: good scripts and what they give, bad
// ones and the line their message names.
#include "tests/support/simscript.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace zorv::test;

// Each case parses its text, or DefaultSimScript() when the text is null, and passes the result to
// its own checker. A parse failure stops the test and prints the parser's message.
TEST(SimScript, GoodScripts)
{
    struct Case {
        const char* text;
        std::function<void(const SimScript&)> check;
    };
    // The empty text must give a script with no devices. The second case mixes '#' comments, extra
    // spaces and a blank line with statements, so it passes only if all of these are skipped.
    const Case cases[] = {
        {"", [](const SimScript& s) { EXPECT_TRUE(s.devices.empty()); }},
        {"# the two-channel device, temperature control off\n"
         "  device   two-channel   # comment\n\n"
         "model 220\nserial 2201\nfirmware 1.14\ntemperature 21.5 off 0\nwater all 50000 10\n",
         [](const SimScript& s) {
             ASSERT_EQ(s.devices.size(), 1u);
             EXPECT_TRUE(s.devices[0].twoChannel);
             // Script channels are written 1 to 4 but stored zero-based. The two-channel device
             // therefore serves indexes 0 and 1, and at 223 "device one-channel 3" ends up on
             // index 2.
             EXPECT_TRUE(s.Serves(0) && s.Serves(1) && !s.Serves(2));
             EXPECT_EQ(s.model, 220);
             EXPECT_EQ(s.serial, 2201);
             // "firmware 1.14" is split at the dot into major 1 and minor 14; it is not read as a
             // decimal number.
             EXPECT_EQ(s.firmwareMajor, 1);
             EXPECT_EQ(s.firmwareMinor, 14);
             EXPECT_EQ(s.ambient, 21.5);
             // The word off in "temperature 21.5 off 0" is expected to leave 255 in setPoint.
             EXPECT_EQ(s.setPoint, 255);
             // "water all" reaches index 3 even though only 0 and 1 are served, so all is not
             // limited to the served channels.
             EXPECT_EQ(s.light[3].waterLevel, 50000);
         }},
        {"device one-channel 3 1\ndevice two-channel\n"
         "light 3 60 40000 100\nlight 3 0 30000 20\nlight 3 60 41000 90\n"
         "replug 9 all\nbutton 2.5 two-channel\nunplug 4 3\n",
         [](const SimScript& s) {
             // "device one-channel 3 1" declares one device per listed channel, in file order, and
             // "device two-channel" adds a third device.
             ASSERT_EQ(s.devices.size(), 3u);
             EXPECT_EQ(s.devices[0].channel, 2);
             EXPECT_EQ(s.devices[1].channel, 0);
             // Points in time order; a step keeps the order of the file.
             const auto& p = s.light[2].points;
             ASSERT_EQ(p.size(), 3u);
             EXPECT_EQ(p[0].level, 30000);
             EXPECT_EQ(p[1].level, 40000);
             EXPECT_EQ(p[2].level, 41000);
             EXPECT_TRUE(s.light[0].points.empty());
             // Events are sorted by time, not kept in file order: replug 9, button 2.5, unplug 4
             // become button, unplug, replug.
             ASSERT_EQ(s.events.size(), 3u);
             EXPECT_EQ(s.events[0].kind, SimScript::Event::Button);
             EXPECT_TRUE(s.events[0].device.twoChannel);
             EXPECT_EQ(s.events[1].kind, SimScript::Event::Unplug);
             EXPECT_EQ(s.events[1].device.channel, 2);
             EXPECT_TRUE(s.events[2].allDevices);
         }},
        {nullptr, [](const SimScript& s) {
             // The default: every channel served, a baseline, then a rise to a
             // plateau that is lower from channel 1 to channel 4, below water.
             ASSERT_EQ(s.devices.size(), 4u);
             // Starting one above the largest 16-bit level lets channel 0's plateau pass the check
             // that each plateau is lower than the one before.
             int last = 65536;
             for (int ch = 0; ch < 4; ++ch) {
                 const auto& p = s.light[ch].points;
                 ASSERT_GE(p.size(), 4u);
                 EXPECT_GT(p.back().level, p.front().level + 2000) << ch;
                 EXPECT_LT(p.back().level, s.light[ch].waterLevel) << ch;
                 EXPECT_LT(p.back().level, last) << ch;
                 last = p.back().level;
             }
         }},
    };
    for (const Case& c : cases) {
        SimScript s;
        QString error;
        const QString text = c.text ? QString::fromUtf8(c.text) : DefaultSimScript();
        ASSERT_TRUE(ParseSimScript(text, s, &error)) << error.toStdString();
        c.check(s);
    }
}

// Messages are matched with startsWith, so a case may give only the start of its message.
TEST(SimScript, BadScriptsNameTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"device one-channel 1\nlihgt 1 0 30000 20", "line 2 (\"lihgt 1 0 30000 20\"): unknown statement \"lihgt\""},
        {"device one-channel 1\nlight 1 0 30000", "line 2 (\"light 1 0 30000\"): expected \"light <channel or all>"},
        {"device one-channel 1\nlight 1 0,5 30000 20", "line 2 (\"light 1 0,5 30000 20\"): the time in seconds must be a number"},
        {"device one-channel 1\nlight 1 nan 30000 20", "line 2 (\"light 1 nan 30000 20\"): the time in seconds"},
        {"device one-channel 1\nlight 1 -1 30000 20", "line 2 (\"light 1 -1 30000 20\"): the time in seconds"},
        {"device one-channel 1\nwater 1 70000 20", "line 2 (\"water 1 70000 20\"): the level must be a whole number from 0 to 65535"},
        {"device one-channel 5", "line 1 (\"device one-channel 5\"): the channel must be a whole number from 1 to 4"},
        {"device two-channel\ndevice two-channel", "line 2 (\"device two-channel\"): the two-channel device is attached already"},
        {"device usb", "line 1 (\"device usb\"): a device is \"two-channel\" or \"one-channel\""},
        {"firmware 3", "line 1 (\"firmware 3\"): the firmware version is <major>.<minor>"},
        {"temperature 23 50 60", "line 1 (\"temperature 23 50 60\"): the set-point (or off) must be"},
        {"device two-channel\n\nlight 3 0 30000 20", "line 3 (\"light 3 0 30000 20\"): no device serves channel 3"},
        {"unplug 5 2\ndevice one-channel 1", "line 1 (\"unplug 5 2\"): a one-channel device on channel 2 is not attached"},
        {"device one-channel 1\nbutton 5 all", "line 2 (\"button 5 all\"): the device is \"two-channel\" or a channel 1 to 4, not \"all\""},
    };
    for (const Case& c : cases) {
        SimScript s;
        // The serial is set to 4242 as a marker. A failed parse must leave the output script
        // exactly as it was, even when the bad line comes after good ones.
        s.serial = 4242;
        QString error;
        EXPECT_FALSE(ParseSimScript(QString::fromUtf8(c.text), s, &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(s.serial, 4242) << c.text; // nothing taken from a bad script
    }

    // A file names itself too, and a missing one says so.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.zsim"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("model 999\n");
    f.close();
    SimScript s;
    QString error;
    EXPECT_FALSE(LoadSimScript(path, s, &error));
    // LoadSimScript puts the file path and a comma in front of the parser's message.
    EXPECT_EQ(error, path + QStringLiteral(", line 1 (\"model 999\"): the model code must be a whole number from 0 to 255, not \"999\""));
    // A file that does not exist fails with a message that names it.
    EXPECT_FALSE(LoadSimScript(dir.filePath(QStringLiteral("none.zsim")), s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.zsim: the script cannot be read"))) << error.toStdString();
}
