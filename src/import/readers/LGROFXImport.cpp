#include "import/readers/LGROFXImport.h"

#include "foundation/QKNSStringAdditions.h"
#include "foundation/QKStringEncodings.h"
#include "import/readers/LGRImportTextValues.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace K = LGRImportKeys;

namespace {

enum StatementKind { Bank, CreditCard, Investment, Loan };

QString tr(const char* text)
{
    return QCoreApplication::translate("LGROFXImport", text);
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The value of a header key: the run after "KEY:" and any white space, up to the next white space.
QString headerValue(const QString& header, QStringView key)
{
    qsizetype at = header.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    at += key.size();
    while (at < header.size() && isSpace(header.at(at)))
        ++at;
    qsizetype end = at;
    while (end < header.size() && !isSpace(header.at(end)))
        ++end;
    return header.mid(at, end - at);
}

QKStringEncoding encodingOfHeader(const QString& header)
{
    const QString encoding = headerValue(header, u"ENCODING:");
    const QString charset = headerValue(header, u"CHARSET:");
    if (encoding.isNull())
        return QKWindowsCP1252StringEncoding;
    const bool unicode = encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0
        || encoding.compare(u"UNICODE", Qt::CaseInsensitive) == 0;
    if (!unicode && !charset.isNull()) {
        if (charset.compare(u"ISO-8859-1", Qt::CaseInsensitive) == 0
            || charset.compare(u"8859-1", Qt::CaseInsensitive) == 0
            || charset.compare(u"NONE", Qt::CaseInsensitive) == 0)
            return QKISOLatin1StringEncoding;
        switch (QKNSStringAdditions::intValue(charset)) {
        case 1250:
            return QKWindowsCP1250StringEncoding;
        case 1251:
            return QKWindowsCP1251StringEncoding;
        case 1253:
            return QKWindowsCP1253StringEncoding;
        case 1254:
            return QKWindowsCP1254StringEncoding;
        default:
            return QKWindowsCP1252StringEncoding;
        }
    }
    if (unicode)
        return QKUTF8StringEncoding;
    if (encoding.compare(u"UTF-16", Qt::CaseInsensitive) == 0)
        return QKUnicodeStringEncoding;
    return QKWindowsCP1252StringEncoding;
}

// The value of an element that holds exactly one text.
std::optional<QString> singleText(const LGROFXNode* element)
{
    if (!element || element->children.size() != 1 || element->children.front()->kind != LGROFXNode::Text)
        return std::nullopt;
    return element->children.front()->string;
}

std::optional<QString> singleText(const LGROFXNode* node, QStringView path)
{
    return singleText(LGROFXTree::nodeAtPath(node, path));
}

// The texts of an element with its entity references as the characters they stand for («A &lt; B» is «A < B»).
std::optional<QString> valueNode(const LGROFXNode* node, QStringView path)
{
    static const std::pair<QStringView, QChar> entities[]
        = { { u"amp", u'&' }, { u"lt", u'<' }, { u"gt", u'>' }, { u"quot", u'"' }, { u"apos", u'\'' } };
    const LGROFXNode* element = LGROFXTree::nodeAtPath(node, path);
    if (!element)
        return std::nullopt;
    QString value = QStringLiteral("");
    for (const auto& child : element->children) {
        if (child->kind == LGROFXNode::Text) {
            value += child->string;
        } else if (child->kind == LGROFXNode::EntityReference) {
            for (const auto& [name, character] : entities)
                if (child->string.compare(name, Qt::CaseInsensitive) == 0)
                    value += character;
        }
    }
    return value;
}

// A check or reference number, or none when it is not one a register can hold (0, negative or beyond 32 bits).
std::optional<int32_t> checkNumber(const QString& text)
{
    const int64_t n = QKNSStringAdditions::integerValue(text);
    if (n < 1 || n > std::numeric_limits<int32_t>::max() - 1)
        return std::nullopt;
    return int32_t(n);
}

// Whether the text is a number too large for a register's check numbers («9876543210»): left out, it is said.
bool isTooLargeForACheckNumber(const QString& text)
{
    return QKNSStringAdditions::integerValue(text) > std::numeric_limits<int32_t>::max() - 1;
}

QVariantMap statusCopy(const LGROFXNode* status, const QString& keyPath)
{
    QVariantMap copy;
    for (const auto& child : status->children) {
        if (child->kind != LGROFXNode::Element)
            continue;
        QString text;
        for (const auto& grandchild : child->children)
            if (grandchild->kind == LGROFXNode::Text)
                text += grandchild->string;
        copy[child->string] = text.trimmed();
    }
    copy[QStringLiteral("parseErrorKeyPath")] = keyPath;
    return copy;
}

bool isError(const LGROFXNode* status)
{
    const std::optional<QString> code = singleText(status, u"CODE");
    return code && QKNSStringAdditions::integerValue(*code) != 0;
}

} // namespace

std::unique_ptr<LGROFXImport> LGROFXImport::importWithContentsOfFile(const QString& path)
{
    QByteArray data;
    if (!LGRImportSupport::readImportFile(path, &data))
        return nullptr;
    return importWithData(data);
}

std::unique_ptr<LGROFXImport> LGROFXImport::importWithData(const QByteArray& data)
{
    if (data.size() < 8)
        return nullptr;
    QKStringEncoding first = QKWindowsCP1252StringEncoding;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        first = QKUnicodeStringEncoding;
    else if (data.startsWith("\xEF\xBB\xBF"))
        first = QKUTF8StringEncoding;
    // A file of ASCII bytes (most bank downloads) reads the same in every encoding its header may name.
    const bool ascii = LGRImportSupport::isASCII(data);
    const auto decode = [&data, ascii](QKStringEncoding encoding) -> std::optional<QString> {
        if (ascii && LGRImportSupport::isASCIISuperset(encoding))
            return QString::fromLatin1(data);
        return QKStringEncodings::stringWithDataEncoding(data, encoding);
    };
    std::optional<QString> text = decode(first);
    // The encoding the text was strictly read in, so that a header naming the same one costs no second reading.
    std::optional<QKStringEncoding> readIn = std::nullopt;
    if (text)
        readIn = first;

    std::unique_ptr<LGROFXImport> reader(new LGROFXImport);
    if (!text || text->contains(u"<?xml ", Qt::CaseInsensitive)) {
        reader->m_tree = LGROFXTree::treeWithData(data);
        if (reader->m_tree && reader->root()) {
            reader->findParseErrors();
            return reader;
        }
        // Bytes that are not valid after a byte-order mark may still be an SGML file whose header names its
        // encoding, and banks put the XML form's declaration over an SGML body: what the XML parser refuses goes
        // the SGML road.
        reader->m_tree.reset();
        if (!text) {
            text = QKStringEncodings::stringWithDataEncoding(data, QKWindowsCP1252StringEncoding, true);
            readIn = 0;
        }
    }

    qsizetype start = text->indexOf(u"<OFX>", 0, Qt::CaseInsensitive);
    if (start < 0)
        return nullptr;
    if (start > 0) {
        // A header without an ENCODING line would mean Windows Latin 1, but a byte-order mark says more.
        const QString header = text->left(start);
        const bool marked = first != QKWindowsCP1252StringEncoding;
        QKStringEncoding encoding
            = marked && headerValue(header, u"ENCODING:").isNull() ? first : encodingOfHeader(header);
        // A one-byte code page reads any bytes without failing, so a body written in UTF-8 under a "CHARSET:1252"
        // header would turn every accent into two characters: bytes valid as UTF-8 beyond plain ASCII are UTF-8.
        if (!marked && encoding != QKUTF8StringEncoding && encoding != QKUnicodeStringEncoding && !ascii
            && QKStringEncodings::stringWithDataEncoding(data, QKUTF8StringEncoding))
            encoding = QKUTF8StringEncoding;
        if (readIn != encoding) {
            text = decode(encoding);
            if (!text)
                return nullptr;
            start = text->indexOf(u"<OFX>", 0, Qt::CaseInsensitive);
            if (start < 0)
                return nullptr;
        }
    }
    const qsizetype end = text->indexOf(u"</OFX>", start, Qt::CaseInsensitive);
    if (end < 0)
        return nullptr;
    // Only the first message is read; what follows it is counted, so that statements in it are not lost unsaid.
    {
        const QStringView rest = QStringView(*text).mid(end + 6);
        const auto occurrences = [&rest](std::initializer_list<QStringView> tags) {
            qsizetype n = 0;
            for (QStringView tag : tags)
                n += rest.count(tag, Qt::CaseInsensitive);
            return n;
        };
        reader->m_statementsAfterEnd = occurrences({ u"<STMTRS>", u"<CCSTMTRS>", u"<INVSTMTRS>", u"<LOANSTMTRS>" });
        if (reader->m_statementsAfterEnd > 0)
            reader->m_transactionsAfterEnd = occurrences({ u"<STMTTRN>", u"<LOANSTMTTRN>", u"<REINVEST>" });
    }
    // The body is cut out of the text in place, and each repair lets go of the text before it: a statement of
    // half a million transactions is never held several times over.
    QString body = std::move(*text);
    text.reset();
    body.truncate(end + 6);
    body.remove(0, start);
    body = removeCommentsInString(body);
    body = addMissingEndTagsToElementsInString(body);
    body = escapePhysicalEntitiesInElementsInString(body);
    reader->m_tree = LGROFXTree::treeWithString(body);
    if (!reader->m_tree || !reader->root())
        return nullptr;
    reader->findParseErrors();
    return reader;
}

QString LGROFXImport::removeCommentsInString(const QString& text)
{
    // Bank files and the format's own samples put comments after values ("<CODE>0 <!-- OK -->"); read as tags they
    // would close elements that are still open.
    if (!text.contains(u"<!--"))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"<!--", i);
        if (at < 0) {
            result += QStringView(text).mid(i);
            break;
        }
        result += QStringView(text).mid(i, at - i);
        const qsizetype end = text.indexOf(u"-->", at + 4);
        if (end < 0)
            break;
        i = end + 3;
    }
    return result;
}

namespace {

// The aggregates of the statements this reader walks and of those around them. One of them left without its end tag
// holds what follows it until its parent ends; any other element without a value and without an end tag is closed
// empty where it stands, since a bank's empty leaf («<BRANCHID>» before «<ACCTID>1») must not swallow its siblings.
bool isAggregateName(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name : { "OFX", "SIGNONMSGSRSV1", "SONRS", "STATUS", "FI", "BANKMSGSRSV1", "BANKMSGSRSV2",
                 "STMTTRNRS", "STMTRS", "BANKACCTFROM", "BANKACCTTO", "CCACCTTO", "BANKTRANLIST", "STMTTRN", "PAYEE",
                 "CURRENCY", "ORIGCURRENCY", "LEDGERBAL", "AVAILBAL", "BALLIST", "BAL", "CREDITCARDMSGSRSV1",
                 "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "INVSTMTMSGSRSV1", "INVSTMTTRNRS", "INVSTMTRS", "INVACCTFROM",
                 "INVTRANLIST", "INVBANKTRAN", "INVTRAN", "INVBUY", "INVSELL", "SECID", "BUYDEBT", "BUYMF", "BUYOPT",
                 "BUYOTHER", "BUYSTOCK", "CLOSUREOPT", "INCOME", "INVEXPENSE", "JRNLFUND", "JRNLSEC", "MARGININTEREST",
                 "REINVEST", "RETOFCAP", "SELLDEBT", "SELLMF", "SELLOPT", "SELLOTHER", "SELLSTOCK", "SPLIT", "TRANSFER",
                 "INVPOSLIST", "INVBAL", "LOANMSGSRSV1", "LOANSTMTTRNRS", "LOANSTMTRS", "LOANACCTFROM", "LOANTRANLIST",
                 "LOANSTMTTRN", "LOANTRNAMT", "ESCRWAMT" })
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names.contains(name);
}

// A tag's name in capitals. Names already written in capitals (as banks write them) are read in place, without a
// copy; the caller keeps the text alive while it uses them.
QString upperCaseName(QStringView name)
{
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return name.toString().toUpper();
    return QString::fromRawData(name.data(), name.size());
}

} // namespace

QString LGROFXImport::addMissingEndTagsToElementsInString(const QString& s)
{
    // SGML names ignore letter case; the tree does not, so every name is written in capitals. Where each end tag
    // last occurs is found once: asking the rest of the text again for every open aggregate would cost the square of
    // the file's length. Names are read in place where they are already capitals (see upperCaseName), so a tag
    // costs no copy of its own.
    QHash<QString, qsizetype> lastEndTag;
    for (qsizetype at = s.indexOf(u"</"); at >= 0; at = s.indexOf(u"</", at + 2)) {
        const qsizetype gt = s.indexOf(u'>', at);
        if (gt < 0)
            break;
        lastEndTag[upperCaseName(QStringView(s).mid(at + 2, gt - at - 2))] = at;
    }
    // The aggregates open at this point of the copy: an end tag closes every aggregate opened after its own, and an
    // aggregate opened again while one of its name is open (an «<STMTTRN>» after one never closed) closes that one
    // first, as an aggregate never holds another of its kind.
    QStringList open;
    QString out;
    out.reserve(s.size() + s.size() / 4);
    const auto appendTag = [&](QStringView prefix, QStringView name) {
        out += prefix;
        out += name;
        out += u'>';
    };
    const auto closeThrough = [&](qsizetype index) {
        while (open.size() > index)
            appendTag(u"</", open.takeLast());
    };
    // Where an open aggregate of that name stands, looked for no deeper than a tree may nest (a deeper document is
    // refused anyway): a file of nothing but stray end tags must not cost the square of its length.
    const auto openIndexOf = [&](QStringView name) -> qsizetype {
        const qsizetype floor = std::max<qsizetype>(0, open.size() - LGROFXTree::maximumDepth - 1);
        for (qsizetype k = open.size() - 1; k >= floor; --k)
            if (open.at(k) == name)
                return k;
        return -1;
    };
    qsizetype i = 0;
    while (true) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0) {
            out += QStringView(s).mid(i);
            break;
        }
        out += QStringView(s).mid(i, lt - i);
        const qsizetype gt = s.indexOf(u'>', lt);
        if (gt < 0) {
            out += QStringView(s).mid(lt);
            break;
        }
        if (gt == lt + 1)
            break;
        const QString tag = upperCaseName(QStringView(s).mid(lt + 1, gt - lt - 1));
        i = gt + 1;
        if (tag.startsWith(u'/')) {
            const qsizetype index = openIndexOf(QStringView(tag).mid(1));
            if (index >= 0) {
                closeThrough(index + 1);
                open.removeLast();
            }
            appendTag(u"<", tag);
            continue;
        }
        if (tag.endsWith(u'/') || tag.startsWith(u'?') || tag.startsWith(u'!')) {
            appendTag(u"<", tag);
            continue;
        }
        const qsizetype next = s.indexOf(u'<', i);
        const QStringView value = QStringView(s).mid(i, (next < 0 ? s.size() : next) - i).trimmed();
        const bool aggregate = value.isEmpty() && next >= 0;
        if (aggregate && isAggregateName(tag)) {
            const qsizetype index = openIndexOf(tag);
            if (index >= 0)
                closeThrough(index);
        }
        appendTag(u"<", tag);
        if (next < 0) {
            out += QStringView(s).mid(i);
            break;
        }
        if (!value.isEmpty()) {
            out += value;
            const qsizetype gt2 = s.indexOf(u'>', next);
            if (gt2 < 0) {
                out += QStringView(s).mid(next);
                break;
            }
            // Its own end tag follows the value, in any letter case, or one is written.
            const QStringView following = QStringView(s).mid(next + 1, gt2 - next - 1);
            if (!following.startsWith(u'/') || following.mid(1).compare(tag, Qt::CaseInsensitive) != 0)
                appendTag(u"</", tag);
        } else if (lastEndTag.value(tag, -1) >= next || isAggregateName(tag)) {
            open << tag;
        } else {
            appendTag(u"</", tag);
        }
        i = next;
    }
    return out;
}

QString LGROFXImport::escapePhysicalEntitiesInElementsInString(const QString& s)
{
    static const QStringView names[] = { u"amp;", u"lt;", u"gt;", u"quot;", u"apos;" };
    QString out;
    out.reserve(s.size() + 16);
    // The text is copied a run at a time, from one ampersand to the next.
    qsizetype i = 0;
    for (qsizetype at = s.indexOf(u'&'); at >= 0; at = s.indexOf(u'&', i)) {
        out += QStringView(s).mid(i, at + 1 - i);
        i = at + 1;
        const QStringView rest = QStringView(s).mid(i);
        bool named = false;
        for (QStringView name : names) {
            if (rest.startsWith(name, Qt::CaseInsensitive)) {
                out += rest.left(name.size());
                i += name.size();
                named = true;
                break;
            }
        }
        if (!named)
            out += QStringLiteral("amp;");
    }
    out += QStringView(s).mid(i);
    return out;
}

QString LGROFXImport::tweakAmountString(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString s = text;
    const qsizetype comma = s.lastIndexOf(u',');
    const qsizetype point = s.lastIndexOf(u'.');
    if (comma >= 0 && point >= 0) {
        // «1,234.56» and «1.234,56» both hold thousands marks before the decimal mark.
        if (comma > point) {
            s.remove(u'.');
            s.replace(u',', u'.');
        } else {
            s.remove(u',');
        }
    } else {
        s.replace(u',', u'.');
    }
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'(') && s.endsWith(u')'))
        s = u'-' + s.mid(1, s.size() - 2);
    return LGRImportTextValues::keepAmountCharacters(s);
}

double LGROFXImport::amountValue(const QString& text)
{
    return LGRImportTextValues::amountValue(tweakAmountString(text));
}

bool LGROFXImport::isAmountText(const QString& text)
{
    // The marks as tweakAmountString reads them: the right-most of "," and "." is the decimal mark.
    const bool commaLast = text.lastIndexOf(u',') > text.lastIndexOf(u'.');
    return LGRImportTextValues::isAmountTextWithSeparators(text, commaLast ? QStringLiteral(",") : QStringLiteral("."),
        commaLast ? QStringLiteral(".") : QStringLiteral(","));
}

double LGROFXImport::readAmount(QVariantMap& entry, const QString& text)
{
    // An amount holds a digit: a TRNAMT of only "." or "-" is a value the bank left out, not 0.00.
    const bool digit = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (digit && isAmountText(text))
        return amountValue(text);
    LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableAmountSentence(text));
    return 0;
}

int32_t LGROFXImport::readDate(QVariantMap& entry, const QString& text)
{
    const int32_t date = dateStringToDateNumber(text);
    if (date == 0 && !text.trimmed().isEmpty())
        LGRImportSupport::addUnreadable(entry, LGRImportSupport::unreadableDateSentence(text));
    return date;
}

int32_t LGROFXImport::dateStringToDateNumber(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
            if (digits.size() == 8)
                break;
        }
    }
    if (digits.size() < 8)
        return 0;
    return LGRImportTextValues::validDateNumber(
        digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
}

QString LGROFXImport::aggregateDigestText(const LGROFXNode* transaction)
{
    QString text;
    const size_t count = transaction->children.size();
    for (size_t k = 0; k < count; ++k) {
        const LGROFXNode* child = transaction->children[k].get();
        if (child->kind != LGROFXNode::Element)
            continue;
        const std::optional<QString> value = singleText(child);
        if (!value)
            continue;
        text += *value;
        if (k + 1 < count)
            text += u',';
    }
    return text;
}

bool LGROFXImport::findParseErrors()
{
    const LGROFXNode* root = m_tree->childElement(u"OFX");
    if (!root)
        return false;
    if (const LGROFXNode* status = LGROFXTree::nodeAtPath(root, u"SIGNONMSGSRSV1/SONRS/STATUS");
        status && isError(status))
        m_parseErrors << statusCopy(status, QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS"));
    const std::pair<QStringView, QStringView> sets[] = { { u"BANKMSGSRSV1", u"STMTTRNRS" },
        { u"LOANMSGSRSV1", u"LOANSTMTTRNRS" }, { u"CREDITCARDMSGSRSV1", u"CCSTMTTRNRS" } };
    for (const auto& [setName, wrapperName] : sets) {
        const LGROFXNode* set = root->childElement(setName);
        if (!set)
            continue;
        std::vector<const LGROFXNode*> wrappers;
        for (const auto& child : set->children)
            if (child->kind == LGROFXNode::Element && child->string == wrapperName)
                wrappers.push_back(child.get());
        const QString keyPath = QStringLiteral("OFX.") + setName.toString() + u'.' + wrapperName.toString();
        for (size_t index = 0; index < wrappers.size(); ++index) {
            const LGROFXNode* status = wrappers[index]->childElement(u"STATUS");
            if (status && isError(status))
                m_parseErrors << statusCopy(
                    status, wrappers.size() == 1 ? keyPath : keyPath + QStringLiteral("[%1]").arg(index));
        }
    }
    return !m_parseErrors.isEmpty();
}

QVariantMap LGROFXImport::parse()
{
    const QVariantList list = accounts();
    QVariantList entries;
    for (const QVariant& account : list)
        entries << account.toMap().value(K::entries).toList();
    QVariantMap result { { K::accounts, list }, { K::types, LGRImportSupport::entryTypesInEntries(entries) } };
    // A statement chosen that holds no transaction is said to be empty, and so is what else the file holds: the
    // preview never opens empty without a word.
    if (const int32_t chosen = importAccount(); chosen >= 0 && chosen < list.size()) {
        const QVariantMap account = list.at(chosen).toMap();
        if (account.value(K::entries).toList().isEmpty())
            LGRImportSupport::addReadingNote(result,
                tr("The statement of the account \"%1\" holds no transactions, so there is nothing in it to import.")
                    .arg(account.value(K::accountID).toString()));
    }
    for (const QString& sentence : statementsNotOffered())
        LGRImportSupport::addReadingNote(result, sentence);
    return result;
}

QStringList LGROFXImport::statementsNotOffered() const
{
    const auto transactions = [](qsizetype n) { return n == 1 ? tr("1 transaction") : tr("%1 transactions").arg(n); };
    const auto statements
        = [](qsizetype n) { return n == 1 ? tr("1 more statement") : tr("%1 more statements").arg(n); };
    QStringList sentences;
    // Statements beside the first in a reply: each is counted with its transactions.
    qsizetype besides = 0;
    qsizetype besidesTransactions = 0;
    if (const LGROFXNode* root = this->root()) {
        static const std::pair<QStringView, QStringView> sets[] = { { u"STMTTRNRS", u"STMTRS" },
            { u"CCSTMTTRNRS", u"CCSTMTRS" }, { u"INVSTMTTRNRS", u"INVSTMTRS" }, { u"LOANSTMTTRNRS", u"LOANSTMTRS" } };
        const auto countTransactions = [](const auto& self, const LGROFXNode* node) -> qsizetype {
            qsizetype n = 0;
            for (const auto& child : node->children) {
                if (child->kind != LGROFXNode::Element)
                    continue;
                if (child->string == u"STMTTRN" || child->string == u"LOANSTMTTRN" || child->string == u"REINVEST")
                    ++n;
                else
                    n += self(self, child.get());
            }
            return n;
        };
        for (const auto& messageSet : root->children) {
            if (messageSet->kind != LGROFXNode::Element)
                continue;
            for (const auto& reply : messageSet->children) {
                if (reply->kind != LGROFXNode::Element)
                    continue;
                for (const auto& [wrapper, statement] : sets) {
                    if (reply->string != wrapper)
                        continue;
                    bool first = true;
                    for (const auto& child : reply->children) {
                        if (child->kind != LGROFXNode::Element || child->string != statement)
                            continue;
                        if (!first) {
                            ++besides;
                            besidesTransactions += countTransactions(countTransactions, child.get());
                        }
                        first = false;
                    }
                }
            }
        }
    }
    if (besides > 0)
        sentences << tr("The file holds %1, with %2, beside the first statement of a reply. Only the first statement "
                        "of each reply is read, so the rest isn't offered for import.")
                         .arg(statements(besides), transactions(besidesTransactions));
    if (m_statementsAfterEnd > 0)
        sentences << tr("The file holds %1, with %2, after the end of its first OFX message. Only that first message "
                        "is read, so the rest isn't offered for import.")
                         .arg(statements(m_statementsAfterEnd), transactions(m_transactionsAfterEnd));
    return sentences;
}

const LGROFXNode* LGROFXImport::root() const
{
    const LGROFXNode* root = m_tree ? m_tree->childElement(u"OFX") : nullptr;
    if (!root && m_tree)
        root = m_tree->childElement(u"ns2:OFX");
    return root;
}

QVariantList LGROFXImport::accounts(bool withEntries) const
{
    QVariantList list;
    const LGROFXNode* root = this->root();
    if (!root)
        return list;
    for (const auto& child : root->children) {
        if (child->kind != LGROFXNode::Element)
            continue;
        const QString& name = child->string;
        if (name == u"BANKMSGSRSV1" || name == u"BANKMSGSRSV2")
            list << statementsToAccounts(child.get(), Bank, withEntries);
        else if (name == u"CREDITCARDMSGSRSV1")
            list << statementsToAccounts(child.get(), CreditCard, withEntries);
        else if (name == u"INVSTMTMSGSRSV1")
            list << statementsToAccounts(child.get(), Investment, withEntries);
        else if (name == u"LOANMSGSRSV1")
            list << statementsToAccounts(child.get(), Loan, withEntries);
    }
    return list;
}

bool LGROFXImport::holdsAccountList() const
{
    const LGROFXNode* root = this->root();
    const LGROFXNode* signup = root ? root->childElement(u"SIGNUPMSGSRSV1") : nullptr;
    const LGROFXNode* answer = signup ? signup->childElement(u"ACCTINFOTRNRS") : nullptr;
    return answer && answer->childElement(u"ACCTINFORS");
}

QVariantList LGROFXImport::statementsToAccounts(const LGROFXNode* messageSet, int kind, bool withEntries) const
{
    static const QStringView wrappers[] = { u"STMTTRNRS", u"CCSTMTTRNRS", u"INVSTMTTRNRS", u"LOANSTMTTRNRS" };
    static const QStringView statements[] = { u"STMTRS", u"CCSTMTRS", u"INVSTMTRS", u"LOANSTMTRS" };
    QVariantList list;
    for (const auto& child : messageSet->children) {
        if (child->kind != LGROFXNode::Element || child->string != wrappers[kind])
            continue;
        if (const LGROFXNode* statement = child->childElement(statements[kind]))
            list << statementToAccount(statement, kind, withEntries);
    }
    return list;
}

QVariantMap LGROFXImport::statementToAccount(const LGROFXNode* statement, int kind, bool withEntries) const
{
    static const QStringView ids[][2] = { { u"BANKACCTFROM/ACCTID", u"BANKACCTFROM/ACCTTYPE" },
        { u"CCACCTFROM/ACCTID", u"CCACCTFROM/ACCTTYPE" }, { u"INVACCTFROM/ACCTID", u"INVACCTFROM/BROKERID" },
        { u"LOANACCTFROM/LOANACCTID", u"LOANACCTFROM/ACCTTYPE" } };
    static const QStringView lists[] = { u"BANKTRANLIST", u"BANKTRANLIST", u"INVTRANLIST", u"LOANTRANLIST" };
    QVariantMap account;
    if (const std::optional<QString> currency = singleText(statement, u"CURDEF"))
        account[K::currency] = *currency;
    std::optional<QString> id = singleText(statement, ids[kind][0]);
    if (!id)
        id = singleText(statement, ids[kind][1]);
    account[K::accountID] = id ? *id : tr("Unnamed Account");
    static const QStringView types[]
        = { u"BANKACCTFROM/ACCTTYPE", u"CCACCTFROM/ACCTTYPE", u"", u"LOANACCTFROM/ACCTTYPE" };
    std::optional<QString> type = types[kind].isEmpty() ? std::nullopt : singleText(statement, types[kind]);
    if (!type || type->trimmed().isEmpty()) {
        static const char* const kinds[] = { "", "CREDITCARD", "INVESTMENT", "LOAN" };
        type = kind == Bank ? std::nullopt : std::optional<QString>(QString::fromLatin1(kinds[kind]));
    }
    if (type)
        account[K::accountType] = type->trimmed();

    QVariantList entries;
    qsizetype listed = 0;
    qsizetype placed = 0;
    qsizetype unread = 0;
    // Which children are entries is decided without making them, so that the options window can count them.
    const auto add = [&](const auto& make) {
        ++listed;
        if (withEntries)
            entries << make();
    };
    if (const LGROFXNode* list = statement->childElement(lists[kind])) {
        for (const auto& [path, key] : { std::pair { u"DTSTART", &K::statementStart }, { u"DTEND", &K::statementEnd } })
            if (const std::optional<QString> day = singleText(list, path))
                if (const int32_t date = dateStringToDateNumber(*day))
                    account[*key] = date;
        for (const auto& child : list->children) {
            if (child->kind != LGROFXNode::Element)
                continue;
            const LGROFXNode* t = child.get();
            if (kind == Bank || kind == CreditCard || kind == Loan) {
                const bool loan = kind == Loan;
                if (t->string == QStringView(loan ? u"LOANSTMTTRN" : u"STMTTRN")) {
                    add([&] { return bankTransactionAggregateToEntry(t, loan); });
                    ++placed;
                }
            } else if (t->string == u"INVBANKTRAN") {
                for (const auto& grandchild : t->children) {
                    if (grandchild->kind == LGROFXNode::Element && grandchild->string == u"STMTTRN") {
                        add([&] { return bankTransactionAggregateToEntry(grandchild.get(), false); });
                        ++placed;
                    }
                }
            } else if (isReadInvestmentTransaction(t)) {
                add([&] { return investmentTransactionAggregateToEntry(t); });
            } else if (t->string != u"DTSTART" && t->string != u"DTEND") {
                ++unread;
            }
        }
    }
    if (withEntries)
        account[K::entries] = entries;
    else
        account[K::entryCount] = qlonglong(listed);
    // Transactions the statement holds elsewhere than in its list (a list cut short in the file) are not read: the
    // options controller says so rather than show a statement emptier than the file.
    const QStringView transaction = kind == Loan ? u"LOANSTMTTRN" : u"STMTTRN";
    const auto count = [&](const auto& self, const LGROFXNode* node) -> qsizetype {
        qsizetype n = 0;
        for (const auto& child : node->children) {
            if (child->kind != LGROFXNode::Element)
                continue;
            if (child->string == transaction)
                ++n;
            else
                n += self(self, child.get());
        }
        return n;
    };
    account[K::unplacedTransactions] = qlonglong(std::max<qsizetype>(count(count, statement) - placed, 0));
    account[K::unreadTransactions] = qlonglong(unread);
    return account;
}

void LGROFXImport::assignField(QVariantMap& entry, int32_t code, const QString& value) const
{
    switch (code) {
    case ToCategory:
        entry[K::category] = value;
        break;
    case ToToFrom:
        entry[K::toFrom] = value;
        break;
    case ToDescription:
        entry[K::description] = value;
        break;
    case ToType:
        entry[K::type] = value;
        break;
    case ToNotes:
        entry[K::notes] = value;
        break;
    case ToNumber:
        if (const std::optional<int32_t> number = checkNumber(value))
            entry[K::number] = *number;
        break;
    default:
        break;
    }
}

QVariantMap LGROFXImport::bankTransactionAggregateToEntry(const LGROFXNode* t, bool loan) const
{
    QVariantMap entry;
    entry[K::version] = int32_t(LGROFXImportIdentificationVersion);
    const QString digestText = aggregateDigestText(t);
    entry[K::digest] = QKNSStringAdditions::SHA1(digestText);
    if (m_swapOptions_Type != NotImported) {
        if (const std::optional<QString> type = valueNode(t, loan ? u"LOANTRNTYPE" : u"TRNTYPE"))
            assignField(entry, m_swapOptions_Type, *type);
    }
    // The date the person made the transaction, else the bank's; an empty DTUSER gives no date, so the bank's holds.
    std::optional<QString> date = singleText(t, u"DTUSER");
    if (!date || date->trimmed().isEmpty())
        date = singleText(t, u"DTPOSTED");
    const bool dated = date && !date->trimmed().isEmpty();
    if (dated)
        entry[K::date] = readDate(entry, *date);
    entry[K::cleared] = t->childElement(u"DTPOSTED") != nullptr;
    std::optional<double> amount;
    if (const std::optional<QString> text = singleText(t, u"TRNAMT"); text && !text->trimmed().isEmpty()) {
        amount = readAmount(entry, *text);
        entry[K::amount] = *amount;
        entry[K::isDeposit] = LGRImportSupport::isDepositAmount(*amount, importZeroAmountsAsDeposits());
    }
    // A transaction without its date or amount (a download that left them empty, or one of nothing but text) is
    // named and held back: a date of 0 or an amount of 0 would be made up.
    LGRImportSupport::addMissingValues(entry, digestText, !dated, !amount.has_value());
    if (loan) {
        QVariantList splits;
        const auto lineAmount = [&](QStringView path) {
            const LGROFXNode* element = LGROFXTree::nodeAtPath(t, path);
            if (!element || element->children.size() != 1)
                return std::optional<double>();
            return std::optional<double>(amountValue(element->children.front()->string));
        };
        const auto addLine = [&](const QString& description, double value) {
            splits << QVariantMap { { K::description, description }, { K::amount, value } };
        };
        if (const auto principal = lineAmount(u"LOANTRNAMT/PRINAMT"))
            addLine(tr("Principal"), *principal);
        if (const auto interest = lineAmount(u"LOANTRNAMT/INTAMT"))
            addLine(tr("Interest"), *interest);
        if (const auto insurance = lineAmount(u"LOANTRNAMT/INSURANCE"))
            addLine(tr("Insurance"), *insurance);
        if (LGROFXTree::nodeAtPath(t, u"LOANTRNAMT/ESCRWAMT")) {
            const double total = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWTOTAL").value_or(0);
            const double tax = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWTAX").value_or(0);
            const double insurance = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWINS").value_or(0);
            const double pmi = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWPMI").value_or(0);
            const double fees = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWFEES").value_or(0);
            double other = lineAmount(u"LOANTRNAMT/ESCRWAMT/ESCRWOTHER").value_or(0);
            if (total != 0) {
                const double sum = tax + insurance + pmi + fees + other;
                if (sum != total)
                    other += total - sum;
                const std::pair<const char*, double> lines[]
                    = { { "Escrow Tax", tax }, { "Escrow Insurance", insurance }, { "Escrow PMI", pmi },
                          { "Escrow Fees", fees }, { "Escrow Other", other } };
                for (const auto& [name, value] : lines)
                    if (value != 0)
                        addLine(tr(name), value);
            }
        }
        // The lines follow the bank's amount as a QIF entry's do: kept when they add up to it, negated when their
        // negation does, left out otherwise, so the entry's kind and sign agree with the money that moved.
        if (!splits.isEmpty() && LGRImportSupport::fitSplitsToAmount(splits, amount.value_or(0)))
            entry[K::splits] = splits;
    }
    if (const std::optional<QString> fitID = singleText(t, u"FITID"))
        entry[K::fitID] = *fitID;
    if (const std::optional<QString> number = valueNode(t, u"CHECKNUM")) {
        if (const std::optional<int32_t> n = checkNumber(*number))
            entry[K::number] = *n;
    }
    const auto swap = [&](int32_t code, QStringView path) {
        if (code == NotImported)
            return;
        if (const std::optional<QString> value = valueNode(t, path))
            assignField(entry, code, *value);
    };
    swap(m_swapOptions_RefNum, u"REFNUM");
    swap(m_swapOptions_Memo, u"MEMO");
    swap(m_swapOptions_Payee, u"PAYEE/NAME");
    swap(m_swapOptions_Name, t->childElement(u"EXTDNAME") ? u"EXTDNAME" : u"NAME");
    // A register keeps check numbers below 2147483647: a longer one (ten digits and more) is left out, and said, so
    // that nobody looks in vain for the check the bank numbered.
    if (!entry.contains(K::number)) {
        QStringList numbers;
        if (const std::optional<QString> number = valueNode(t, u"CHECKNUM"))
            numbers << *number;
        if (m_swapOptions_RefNum == ToNumber)
            if (const std::optional<QString> number = valueNode(t, u"REFNUM"))
                numbers << *number;
        const auto large = std::find_if(numbers.begin(), numbers.end(), isTooLargeForACheckNumber);
        if (large != numbers.end()) {
            const QString about = !entry.value(K::toFrom).toString().isEmpty() ? entry.value(K::toFrom).toString()
                : !entry.value(K::description).toString().isEmpty()            ? entry.value(K::description).toString()
                                                                               : LGRImportSupport::excerpt(digestText);
            LGRImportSupport::addReadingNote(entry,
                tr("The check number %1 of the entry \"%2\" is larger than a check number can be, so the entry is "
                   "imported without it.")
                    .arg(large->trimmed(), about));
        }
    }
    return entry;
}

bool LGROFXImport::isReadInvestmentTransaction(const LGROFXNode* transaction)
{
    return transaction->string == u"REINVEST";
}

QVariantMap LGROFXImport::investmentTransactionAggregateToEntry(const LGROFXNode* t) const
{
    QVariantMap entry;
    if (!isReadInvestmentTransaction(t))
        return entry;
    entry[K::version] = int32_t(LGROFXImportIdentificationVersion);
    const QString digestText = aggregateDigestText(t);
    entry[K::digest] = QKNSStringAdditions::SHA1(digestText);
    const std::optional<QString> date = singleText(t, u"INVTRAN/DTSETTLE");
    const bool dated = date && !date->trimmed().isEmpty();
    if (dated)
        entry[K::date] = readDate(entry, *date);
    if (m_swapOptions_Type != NotImported) {
        static const std::pair<QStringView, const char*> incomes[] = { { u"DIV", "Dividend" },
            { u"CGLONG", "Capital Gains, Long-Term" }, { u"CGSHORT", "Capital Gains, Short-Term" },
            { u"INTEREST", "Interest" }, { u"MISC", "Miscellaneous" } };
        const QString income = singleText(t, u"INCOMETYPE").value_or(QString());
        for (const auto& [code, name] : incomes)
            if (income.compare(code, Qt::CaseInsensitive) == 0)
                assignField(entry, m_swapOptions_Type, tr(name));
    }
    entry[K::cleared] = true;
    if (singleText(t, u"TAXEXEMPT").value_or(QString()).compare(u"Y", Qt::CaseInsensitive) == 0)
        entry[K::taxDeductible] = true;
    const std::optional<QString> totalText = singleText(t, u"TOTAL");
    const bool totalled = totalText && !totalText->trimmed().isEmpty();
    if (totalled) {
        const double total = readAmount(entry, *totalText);
        entry[K::amount] = -total;
        entry[K::isDeposit] = LGRImportSupport::isDepositAmount(-total, importZeroAmountsAsDeposits());
    }
    LGRImportSupport::addMissingValues(entry, digestText, !dated, !totalled);
    if (const std::optional<QString> fitID = singleText(t, u"INVTRAN/FITID"))
        entry[K::fitID] = *fitID;
    if (m_swapOptions_Memo != NotImported) {
        if (const std::optional<QString> memo = valueNode(t, u"INVTRAN/MEMO"))
            assignField(entry, m_swapOptions_Memo, *memo);
    }
    return entry;
}
