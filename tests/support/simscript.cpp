/*
 * Turns the text of a simulation script into a SimScript, line by line. Each line, with anything
 * after '#' removed, is split on whitespace and handed to ParseLine, which dispatches on the first
 * word, fills the script and throws a LineFault at the first problem. ParseSimScript catches that
 * fault and puts the line's number and text in front of it. Lines that name a channel or a device
 * are kept as Pending and checked only after the whole text is read, so device lines may come
 * after the lines that use them. Light points and events are then sorted by time.
 */
#include "tests/support/simscript.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zorv::test {
namespace {

// The upper bound of every time field: one day in seconds.
constexpr double kMaxSeconds = 24 * 3600.0;

// The first fault of a line, thrown from deep in its parsing.
struct LineFault {
    QString what;
};

// One line's tokens. Token 0 is the keyword, so field indices start at 1.
class Line {
public:
    Line(const QStringList& tokens) : m_t(tokens) {}

    int Count() const { return static_cast<int>(m_t.size()); }
    const QString& operator[](int i) const { return m_t[i]; }

    void Expect(int nFields, const char* form) const
    {
        // Count includes the keyword: "model 230" has two tokens and passes Expect(1).
        if (Count() != nFields + 1)
            throw LineFault{QStringLiteral("expected \"%1\"").arg(QLatin1String(form))};
    }

    int Int(int i, int lo, int hi, const char* what) const
    {
        bool ok = false;
        // Base 10 only, so a leading "0x" or any other non-digit fails rather than being read
        // another way.
        const int v = m_t[i].toInt(&ok, 10);
        if (!ok || v < lo || v > hi)
            throw LineFault{QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                                .arg(QLatin1String(what)).arg(lo).arg(hi).arg(m_t[i])};
        return v;
    }

    double Number(int i, double lo, double hi, const char* what) const
    {
        bool ok = false;
        const double v = m_t[i].toDouble(&ok); // the C locale's form: a point, never a comma
        if (!ok || !std::isfinite(v) || v < lo || v > hi)
            throw LineFault{QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"")
                                .arg(QLatin1String(what)).arg(lo).arg(hi).arg(m_t[i])};
        return v;
    }

    double Seconds(int i) const { return Number(i, 0, kMaxSeconds, "the time in seconds"); }

    // "all", or a channel number 1 to 4 as the user sees it; gives the index.
    int ChannelOrAll(int i) const
    {
        if (m_t[i] == QLatin1String("all"))
            return -1;
        // Turns the user's channel into an index: "3" gives 2.
        return Int(i, 1, 4, "the channel") - 1;
    }

    // "two-channel", or the channel of a one-channel device.
    SimScript::Device DeviceAt(int i) const
    {
        SimScript::Device d;
        if (m_t[i] == QLatin1String("two-channel")) {
            d.twoChannel = true;
            return d;
        }
        bool ok = false;
        // This reads the channel like Int but with its own message, so the text names both
        // accepted forms.
        d.channel = m_t[i].toInt(&ok, 10) - 1;
        if (!ok || d.channel < 0 || d.channel > 3)
            throw LineFault{QStringLiteral("the device is \"two-channel\" or a channel 1 to 4, not \"%1\"").arg(m_t[i])};
        return d;
    }

private:
    QStringList m_t;
};

// Holds what must be checked once all devices are known. It keeps the raw text for the message,
// comment included.
struct Pending {
    int lineNo = 0;
    QString text;
    // This stays -1 for lines that name no channel, and for "all"; neither is checked later.
    int channel = -1;          // light and water: the channel index, -1 all
    bool hasDevice = false;    // events naming one device
    SimScript::Device device;
};

QString Name(const SimScript::Device& d)
{
    return d.twoChannel ? QStringLiteral("the two-channel device")
                        : QStringLiteral("a one-channel device on channel %1").arg(d.channel + 1);
}

void ParseLine(const Line& l, SimScript& s, Pending& p)
{
    const QString& key = l[0];
    if (key == QLatin1String("device")) {
        if (l.Count() < 2)
            throw LineFault{QStringLiteral("expected \"device two-channel\" or \"device one-channel <channel>...\"")};
        std::vector<SimScript::Device> add;
        if (l[1] == QLatin1String("two-channel")) {
            l.Expect(1, "device two-channel");
            // The channel of a two-channel device is ignored by Device::operator==, so 0 here is
            // only a filler.
            add.push_back({true, 0});
        } else if (l[1] == QLatin1String("one-channel")) {
            if (l.Count() < 3)
                throw LineFault{QStringLiteral("expected \"device one-channel <channel>...\"")};
            for (int i = 2; i < l.Count(); ++i)
                add.push_back({false, l.Int(i, 1, 4, "the channel") - 1});
        } else {
            throw LineFault{QStringLiteral("a device is \"two-channel\" or \"one-channel\", not \"%1\"").arg(l[1])};
        }
        for (const SimScript::Device& d : add) {
            // Each device is added before the next one is checked, so "device one-channel 1 1"
            // fails on the second 1. A second "device two-channel" line fails too.
            if (std::find(s.devices.begin(), s.devices.end(), d) != s.devices.end())
                throw LineFault{Name(d) + QStringLiteral(" is attached already")};
            s.devices.push_back(d);
        }
    } else if (key == QLatin1String("model")) {
        l.Expect(1, "model <code>");
        s.model = l.Int(1, 0, 255, "the model code");
    } else if (key == QLatin1String("serial")) {
        l.Expect(1, "serial <number>");
        s.serial = l.Int(1, 0, 65535, "the serial number");
    } else if (key == QLatin1String("firmware")) {
        l.Expect(1, "firmware <major>.<minor>");
        static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
        const auto m = form.match(l[1]);
        // The pattern allows up to three digits per part, so values such as 300 need this extra
        // bound: "3.256" is rejected.
        if (!m.hasMatch() || m.captured(1).toInt() > 255 || m.captured(2).toInt() > 255)
            throw LineFault{QStringLiteral("the firmware version is <major>.<minor>, each 0 to 255, not \"%1\"").arg(l[1])};
        s.firmwareMajor = m.captured(1).toInt();
        s.firmwareMinor = m.captured(2).toInt();
    } else if (key == QLatin1String("temperature")) {
        l.Expect(3, "temperature <ambient> <set-point or off> <settling seconds>");
        s.temperatureModel = true;
        s.ambient = l.Number(1, 0, 60, "the ambient temperature");
        // "off" is stored as 255, the value that means control off. Any other value must be a
        // set-point from 25 to 42.
        s.setPoint = l[2] == QLatin1String("off") ? 255 : l.Int(2, 25, 42, "the set-point (or off)");
        s.settleSeconds = l.Seconds(3);
    } else if (key == QLatin1String("water")) {
        l.Expect(3, "water <channel or all> <level> <fluctuation>");
        // A later water or light line for a channel overwrites the water values for that channel
        // or adds light points to it. Earlier "all" lines are kept for the other channels.
        p.channel = l.ChannelOrAll(1);
        const int level = l.Int(2, 0, 65535, "the level");
        const int fluct = l.Int(3, 0, 32767, "the fluctuation");
        for (int ch = 0; ch < 4; ++ch)
            if (p.channel < 0 || p.channel == ch) {
                s.light[ch].waterLevel = level;
                s.light[ch].waterFluctuation = fluct;
            }
    } else if (key == QLatin1String("light")) {
        l.Expect(4, "light <channel or all> <seconds> <level> <fluctuation>");
        p.channel = l.ChannelOrAll(1);
        SimInstrument::LightPoint pt;
        pt.seconds = l.Seconds(2);
        pt.level = l.Int(3, 0, 65535, "the level");
        pt.fluctuation = l.Int(4, 0, 32767, "the fluctuation");
        for (int ch = 0; ch < 4; ++ch)
            if (p.channel < 0 || p.channel == ch)
                s.light[ch].points.push_back(pt);
    } else if (key == QLatin1String("button") || key == QLatin1String("unplug") || key == QLatin1String("replug")) {
        SimScript::Event e;
        e.kind = key == QLatin1String("button")   ? SimScript::Event::Button
                 : key == QLatin1String("unplug") ? SimScript::Event::Unplug
                                                  : SimScript::Event::Replug;
        if (e.kind == SimScript::Event::Button)
            l.Expect(2, "button <seconds> <two-channel or channel>");
        else
            l.Expect(2, "unplug|replug <seconds> <two-channel, channel or all>");
        e.seconds = l.Seconds(1);
        // Only unplug and replug accept "all". For a button, "all" goes to DeviceAt and fails
        // there.
        e.allDevices = e.kind != SimScript::Event::Button && l[2] == QLatin1String("all");
        if (!e.allDevices) {
            e.device = l.DeviceAt(2);
            // The device is recorded for the deferred check that it is declared somewhere in the
            // script.
            p.hasDevice = true;
            p.device = e.device;
        }
        s.events.push_back(e);
    } else {
        throw LineFault{QStringLiteral("unknown statement \"%1\"").arg(key)};
    }
}

QString Where(int lineNo, const QString& text)
{
    // The text is trimmed so leading indentation and the line break do not show inside the quotes.
    return QStringLiteral("line %1 (\"%2\"): ").arg(lineNo).arg(text.trimmed());
}

} // namespace

bool SimScript::Serves(int channel) const
{
    for (const Device& d : devices)
        if (d.twoChannel ? channel < 2 : d.channel == channel)
            return true;
    return false;
}

bool ParseSimScript(const QString& text, SimScript& out, QString* error)
{
    SimScript s;
    std::vector<Pending> checks;
    // A '\r' left by CRLF line ends matches \s and is dropped by the split below. Line numbers
    // therefore still count from 1 per '\n'.
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        QString body = lines[i];
        // A '#' anywhere starts a comment, so a line holding only a comment yields no tokens and
        // is skipped.
        const int hash = body.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            body.truncate(hash);
        const QStringList tokens = body.split(space, Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        Pending p;
        p.lineNo = i + 1;
        p.text = lines[i];
        try {
            // ParseLine may have changed s before it throws. This does no harm, because s is local
            // and out is assigned only on success.
            ParseLine(Line(tokens), s, p);
        } catch (const LineFault& f) {
            if (error)
                *error = Where(p.lineNo, p.text) + f.what;
            return false;
        }
        if (p.channel >= 0 || p.hasDevice)
            checks.push_back(p);
    }
    // Only now are all devices known.
    for (const Pending& p : checks) {
        QString fault;
        // A channel is checked before a device. A line names at most one of them, because only
        // water and light set a channel and only events set a device.
        if (p.channel >= 0 && !s.Serves(p.channel))
            fault = QStringLiteral("no device serves channel %1").arg(p.channel + 1);
        else if (p.hasDevice && std::find(s.devices.begin(), s.devices.end(), p.device) == s.devices.end())
            fault = Name(p.device) + QStringLiteral(" is not attached");
        if (!fault.isEmpty()) {
            if (error)
                *error = Where(p.lineNo, p.text) + fault;
            return false;
        }
    }
    // The sort is stable, so points with the same time keep the order they have in the file.
    for (auto& lp : s.light)
        std::stable_sort(lp.points.begin(), lp.points.end(),
                         [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    // Events at the same second stay in script order, for example an unplug followed by a replug
    // at 10.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const SimScript::Event& a, const SimScript::Event& b) { return a.seconds < b.seconds; });
    // out is left untouched on every failure path.
    out = std::move(s);
    return true;
}

bool LoadSimScript(const QString& path, SimScript& out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: the script cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    QString fault;
    // The file is read as UTF-8 whatever the system locale.
    if (ParseSimScript(QString::fromUtf8(f.readAll()), out, &fault))
        return true;
    // The message becomes "<path>, line N (...): ...".
    if (error)
        *error = path + QStringLiteral(", ") + fault;
    return false;
}

QString DefaultSimScript()
{
    // Water at 52000; plasma at 30000 (0 %). The inducer goes in at the signal
    // (6 s of stirring, then 10 s): a short dip as the platelets change shape,
    // then the light rises as they aggregate, to a dose-dependent plateau, while
    // the mean radius rises with the first aggregates and falls again as they
    // merge. Channel 1 gets the strongest response, channel 4 the weakest.
    return QStringLiteral(R"(# The default simulated instrument.
device one-channel 1 2 3 4
model 230
serial 1047
firmware 3.2
temperature 23 37 60
water all 52000 20

light all 0 30000 30
light all 16 30000 30
light all 18 29700 45

light 1 25 30600 380
light 1 45 35000 900
light 1 90 41000 520
light 1 180 44800 200
light 1 330 45600 80

light 2 25 30400 320
light 2 50 33600 720
light 2 100 38200 450
light 2 200 41200 180
light 2 330 41900 80

light 3 25 30300 260
light 3 55 32300 520
light 3 110 35300 360
light 3 220 37200 150
light 3 330 37600 70

light 4 25 30100 150
light 4 60 31000 300
light 4 120 32300 210
light 4 240 33000 100
light 4 330 33100 60
)");
}

} // namespace zorv::test
