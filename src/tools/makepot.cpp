// Writes the translation template (.pot) of the program: every registered
// message text, every window text of the .ui layouts that the window
// translator asks for, and the window texts that code asks for by name
// (TranslateWindowText calls with literal arguments in the window sources).
//
// Usage: dorvane-makepot OUTPUT.pot (--ui FILE.ui | --source FILE.cpp)...
//
// The keys follow the window translator exactly: FORMCLASS.CAPTION for a
// window's title; COMPONENT.CAPTION for label, button, check box, radio
// button and action texts, group box and menu titles; COMPONENT.HINT for tool
// tips (an action's status tip); COMPONENT.TEXT for line edit texts;
// COMPONENT.COLUMNS[i].CAPTION for list columns; all upper-cased. Strings
// marked notr="true" (names, placeholders filled in at run time, buttons that
// show an action's caption) and texts without a letter are left out.

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/base/functions.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"

namespace {

struct Entry {
    QString key;
    QString english;
    QString source; // where the text comes from, for the translator
};

class Template {
public:
    void add(const QString& key, const QString& english, const QString& source) {
        if (english.isEmpty() || !english.contains(QRegularExpression("\\p{L}")))
            return;
        if (m_keys.contains(key.toLower()))
            return;
        m_keys.insert(key.toLower(), true);
        m_entries.push_back({key, english, source});
    }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    QHash<QString, bool> m_keys;
    std::vector<Entry> m_entries;
};

QString propertyString(const QDomElement& element, const QString& property) {
    for (QDomElement p = element.firstChildElement("property"); !p.isNull();
         p = p.nextSiblingElement("property")) {
        if (p.attribute("name") != property)
            continue;
        const QDomElement s = p.firstChildElement("string");
        if (s.isNull() || s.attribute("notr") == "true")
            return {};
        return s.text();
    }
    return {};
}

// The same key the window translator asks the catalogue for.
QString key(const QString& formClass, const QString& component, const QString& property,
            const QString& collection = {}, int index = -1) {
    return QString::fromStdString(dorvane::PropertyKey(formClass.toStdString(), component.toStdString(),
                                                       property.toStdString(), collection.toStdString(),
                                                       index));
}

QString fileNameOnly(const QString& path) {
    return QFileInfo(path).fileName();
}

// The Qt class a widget class stands for: promoted widgets name their base.
QString baseClass(const QString& cls, const QHash<QString, QString>& extends) {
    QString c = cls;
    for (int i = 0; i < 10 && extends.contains(c); ++i)
        c = extends.value(c);
    return c;
}

bool addUiFile(Template& pot, const QString& fileName, QStringList& formClasses) {
    QFile file(fileName);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
        std::fprintf(stderr, "dorvane-makepot: cannot read %s\n", qPrintable(fileName));
        return false;
    }
    const QDomElement ui = doc.documentElement();
    const QString formClass = ui.firstChildElement("class").text();
    const QDomElement top = ui.firstChildElement("widget");
    if (formClass.isEmpty() || top.isNull()) {
        std::fprintf(stderr, "dorvane-makepot: %s holds no window\n", qPrintable(fileName));
        return false;
    }
    formClasses << formClass;
    const QString source = fileNameOnly(fileName);
    QHash<QString, QString> extends;
    const QDomNodeList custom = ui.elementsByTagName("customwidget");
    for (int i = 0; i < custom.size(); ++i) {
        const QDomElement c = custom.at(i).toElement();
        extends.insert(c.firstChildElement("class").text(), c.firstChildElement("extends").text());
    }

    pot.add(key(formClass, {}, "CAPTION"), propertyString(top, "windowTitle"), source);
    // Document order: widgets and actions as they stand in the layout.
    std::vector<QDomElement> all;
    const std::function<void(const QDomElement&)> collect = [&](const QDomElement& parent) {
        for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            all.push_back(c);
            collect(c);
        }
    };
    collect(top);
    for (const QDomElement& e : all) {
        const QString name = e.attribute("name");
        if (name.isEmpty() || name.startsWith("qt_"))
            continue;
        if (e.tagName() == "action") {
            pot.add(key(formClass, name, "CAPTION"), propertyString(e, "text"), source);
            pot.add(key(formClass, name, "HINT"), propertyString(e, "statusTip"), source);
            continue;
        }
        if (e.tagName() != "widget")
            continue;
        const QString cls = baseClass(e.attribute("class"), extends);
        if (cls == "QMenu") {
            pot.add(key(formClass, name, "CAPTION"), propertyString(e, "title"), source);
            continue;
        }
        static const QStringList captionText = {"QLabel",    "QPushButton",  "QToolButton",
                                                "QCheckBox", "QRadioButton", "QCommandLinkButton"};
        if (captionText.contains(cls))
            pot.add(key(formClass, name, "CAPTION"), propertyString(e, "text"), source);
        else if (cls == "QGroupBox")
            pot.add(key(formClass, name, "CAPTION"), propertyString(e, "title"), source);
        else if (cls == "QLineEdit")
            pot.add(key(formClass, name, "TEXT"), propertyString(e, "text"), source);
        else if (cls == "QTreeWidget" || cls == "QTableWidget") {
            int column = 0;
            for (QDomElement c = e.firstChildElement("column"); !c.isNull();
                 c = c.nextSiblingElement("column"))
                pot.add(key(formClass, name, "CAPTION", "COLUMNS", column++), propertyString(c, "text"),
                        source);
        }
        pot.add(key(formClass, name, "HINT"), propertyString(e, "toolTip"), source);
    }
    return true;
}

// TranslateWindowText("TFormMain", "OpenDialog", "TITLE", "Add files"): texts
// that are no property of an object in a layout. A call whose first three
// arguments are not literals cannot be listed and stops the build.
bool addSourceFile(const QString& fileName, std::vector<Entry>& found) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dorvane-makepot: cannot read %s\n", qPrintable(fileName));
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression call(R"(\bTranslateWindowText\s*\()");
    static const QRegularExpression literalArgs(
        R"re(\s*"([^"\\]*)"\s*,\s*"([^"\\]*)"\s*,\s*"([^"\\]*)"\s*,\s*(?:"((?:[^"\\]|\\.)*)"|QString\(\s*\))\s*\))re");
    bool ok = true;
    for (auto it = call.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The function's own declaration and definition ("QString TranslateWindowText(const QString& ...").
        if (text.left(m.capturedStart()).endsWith("QString "))
            continue;
        const QRegularExpressionMatch args =
            literalArgs.match(text, m.capturedEnd(), QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
        if (!args.hasMatch()) {
            const int line = static_cast<int>(text.left(m.capturedStart()).count('\n')) + 1;
            std::fprintf(stderr, "%s:%d: dorvane-makepot: TranslateWindowText needs literal arguments\n",
                         qPrintable(fileName), line);
            ok = false;
            continue;
        }
        QString english = args.captured(4);
        english.replace("\\\"", "\"").replace("\\\\", "\\");
        found.push_back(
            {key(args.captured(1), args.captured(2), args.captured(3)), english, fileNameOnly(fileName)});
    }
    return ok;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string entryText(const std::string& key, const std::string& english, const std::string& source) {
    return "#. " + source + "\n#: " + key + "\nmsgctxt " + quoted(key) + "\nmsgid " + quoted(english) +
           "\nmsgstr \"\"\n\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: dorvane-makepot OUTPUT.pot (--ui FILE.ui | --source FILE.cpp)...\n");
        return 2;
    }
    QStringList uiFiles, sourceFiles;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--ui")
            uiFiles << args[i + 1];
        else if (args[i] == "--source")
            sourceFiles << args[i + 1];
        else {
            std::fprintf(stderr, "dorvane-makepot: unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    uiFiles.sort();
    sourceFiles.sort();

    // Message texts, ordered by key so that the template does not change with the link order.
    std::vector<Entry> messages;
    dorvane::TMessageRegistry::instance().forEach([&](dorvane::TMessageText& t) {
        messages.push_back(
            {QString::fromStdString(t.fullName()), QString::fromStdString(t.defaultText()), {}});
    });
    std::sort(messages.begin(), messages.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    bool ok = true;
    Template windows;
    QStringList formClasses;
    std::vector<Entry> fromCode;
    for (const QString& f : sourceFiles)
        ok = addSourceFile(f, fromCode) && ok;
    for (const QString& f : uiFiles) {
        if (!addUiFile(windows, f, formClasses)) {
            ok = false;
            continue;
        }
        // A window's texts asked for by code follow its layout's texts.
        for (const Entry& e : fromCode)
            if (e.key.startsWith(formClasses.last().toUpper() + "."))
                windows.add(e.key, e.english, e.source);
    }
    for (const Entry& e : fromCode)
        windows.add(e.key, e.english, e.source);
    if (!ok)
        return 1;

    std::string out =
        std::string("# Translation template of Dorvane, made by the build from the program's\n"
                    "# message texts and window layouts. Copy it to Dorvane.CODE.po, fill in the\n"
                    "# header fields and every msgstr. The reference line (#:) is the key.\n"
                    "msgid \"\"\n"
                    "msgstr \"\"\n") +
        "\"Project-Id-Version: Dorvane " + dorvane::GetAppVersionString() +
        "\\n\"\n"
        "\"Language: \\n\"\n"
        "\"MIME-Version: 1.0\\n\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Content-Transfer-Encoding: 8bit\\n\"\n"
        "\"X-Language-Name: \\n\"\n"
        "\"X-Language-Name-Native: \\n\"\n"
        "\"X-Country: \\n\"\n"
        "\"X-Country-Name: \\n\"\n"
        "\"X-Translators: \\n\"\n\n";
    for (const Entry& e : messages)
        out += entryText(e.key.toStdString(), e.english.toStdString(), "message text");
    for (const Entry& e : windows.entries())
        out += entryText(e.key.toStdString(), e.english.toStdString(), e.source.toStdString());

    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.data(), qint64(out.size())) != qint64(out.size()) || !file.commit()) {
        std::fprintf(stderr, "dorvane-makepot: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
