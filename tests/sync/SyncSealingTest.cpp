// The passcode exchange against the published known answers, and the sealed records that carry documents once it
// succeeded: what one peer seals the other opens, and any change on the way ends the frame.

#include "sync/LGRSpake2.h"
#include "sync/LGRSyncRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include "SyncNetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using synctest::randomBytes;
using synctest::waitFor;

// Checks a two-sided key exchange and the record sealing built on its result, with both peers
// played in one process and no socket between them. The exchange tests drive two LGRSpake2 objects
// in a fixed order: start, swap shares through finish, then compare keys and confirmations. Keys
// runs that same sequence and splits the shared key into one key per direction. The record tests
// give a sealer and an opener a direction key, hook the opener into a frame assembler as its body
// filter and push frames through feed. Sealer and opener advance together, so frames must be
// opened in the order they were sealed.
struct KnownAnswer {
    const char *idA, *idB, *w, *x, *y, *pA, *pB, *K, *Ke, *Ka, *KcA, *KcB, *confA, *confB;
};

// The four P-256 / SHA-256 / HKDF / HMAC vectors of the SPAKE2 document (no associated data).
const KnownAnswer kVectors[] = {
    {"server", "client", "2ee57912099d31560b3a44b1184b9b4866e904c49d12ac5042c97dca461b1a5f",
     "43dd0fd7215bdcb482879fca3220c6a968e66d70b1356cac18bb26c84a78d729",
     "dcb60106f276b02606d8ef0a328c02e4b629f84f89786af5befb0bc75b6e66be",
     "04a56fa807caaa53a4d28dbb9853b9815c61a411118a6fe516a8798434751470f9010153ac33d0d5f2047ffdb1a3e42c9b4e6be662766e1eeb4116988ede5f912c",
     "0406557e482bd03097ad0cbaa5df82115460d951e3451962f1eaf4367a420676d09857ccbc522686c83d1852abfa8ed6e4a1155cf8f1543ceca528afb591a1e0b7",
     "0412af7e89717850671913e6b469ace67bd90a4df8ce45c2af19010175e37eed69f75897996d539356e2fa6a406d528501f907e04d97515fbe83db277b715d3325",
     "0e0672dc86f8e45565d338b0540abe69", "15bdf72e2b35b5c9e5663168e960a91b", "00c12546835755c86d8c0db7851ae86f",
     "a9fa3406c3b781b93d804485430ca27a", "58ad4aa88e0b60d5061eb6b5dd93e80d9c4f00d127c65b3b35b1b5281fee38f0",
     "d3e2e547f1ae04f2dbdbf0fc4b79f8ecff2dff314b5d32fe9fcef2fb26dc459b"},
    {"", "client", "0548d8729f730589e579b0475a582c1608138ddf7054b73b5381c7e883e2efae",
     "403abbe3b1b4b9ba17e3032849759d723939a27a27b9d921c500edde18ed654b",
     "903023b6598908936ea7c929bd761af6039577a9c3f9581064187c3049d87065",
     "04a897b769e681c62ac1c2357319a3d363f610839c4477720d24cbe32f5fd85f44fb92ba966578c1b712be6962498834078262caa5b441ecfa9d4a9485720e918a",
     "04e0f816fd1c35e22065d5556215c097e799390d16661c386e0ecc84593974a61b881a8c82327687d0501862970c64565560cb5671f696048050ca66ca5f8cc7fc",
     "048f83ec9f6e4f87cc6f9dc740bdc2769725f923364f01c84148c049a39a735ebda82eac03e00112fd6a5710682767cff5361f7e819e53d8d3c3a2922e0d837aa6",
     "642f05c473c2cd79909f9a841e2f30a7", "0bf89b18180af97353ba198789c2b963", "c6be376fc7cd1301fd0a13adf3e7bffd",
     "b7243f4ae60440a49b3f8cab3c1fba07", "47d29e6666af1b7dd450d571233085d7a9866e4d49d2645e2df975489521232b",
     "3313c5cefc361d27fb16847a91c2a73b766ffa90a4839122a9b70a2f6bd1d6df"},
    {"server", "", "626e0cdc7b14c9db3e52a0b1b3a768c98e37852d5db30febe0497b14eae8c254",
     "07adb3db6bc623d3399726bfdbfd3d15a58ea776ab8a308b00392621291f9633",
     "b6a4fc8dbb629d4ba51d6f91ed1532cf87adec98f25dd153a75accafafedec16",
     "04f88fb71c99bfffaea370966b7eb99cd4be0ff1a7d335caac4211c4afd855e2e15a873b298503ad8ba1d9cbb9a392d2ba309b48bfd7879aefd0f2cea6009763b0",
     "040c269d6be017dccb15182ac6bfcd9e2a14de019dd587eaf4bdfd353f031101e7cca177f8eb362a6e83e7d5e729c0732e1b528879c086f39ba0f31a9661bd34db",
     "0445ee233b8ecb51ebd6e7da3f307e88a1616bae2166121221fdc0dadb986afaf3ec8a988dc9c626fa3b99f58a7ca7c9b844bb3e8dd9554aafc5b53813504c1cbe",
     "005184ff460da2ce59062c87733c299c", "3521297d736598fc0a1127600efa1afb", "f3da53604f0aeecea5a33be7bddf6edf",
     "9e3f86848736f159bd92b6e107ec6799", "bc9f9bbe99f26d0b2260e6456e05a86196a3307ec6663a18bf6ac825736533b2",
     "c2370e1bf813b086dff0d834e74425a06e6390f48f5411900276dcccc5a297ec"},
    {"", "", "7bf46c454b4c1b25799527d896508afd5fc62ef4ec59db1efb49113063d70cca",
     "8cef65df64bb2d0f83540c53632de911b5b24b3eab6cc74a97609fd659e95473",
     "d7a66f64074a84652d8d623a92e20c9675c61cb5b4f6a0063e4648a2fdc02d53",
     "04a65b367a3f613cf9f0654b1b28a1e3a8a40387956c8ba6063e8658563890f46ca1ef6a676598889fc28de2950ab8120b79a5ef1ea4c9f44bc98f585634b46d66",
     "04589f13218822710d98d8b2123a079041052d9941b9cf88c6617ddb2fcc0494662eea8ba6b64692dc318250030c6af045cb738bc81ba35b043c3dcb46adf6f58d",
     "041a3c03d51b452537ca2a1fea6110353c6d5ed483c4f0f86f4492ca3f378d40a994b4477f93c64d928edbbcd3e85a7c709b7ea73ee97986ce3d1438e135543772",
     "fc6374762ba5cf11f4b2caa08b2cd1b9", "907ae0e26e8d6234318d91583cd74c86", "5dbd2f477166b7fb6d61febbd77a5563",
     "7689b4654407a5faeffdc8f18359d8a3", "dfb4db8d48ae5a675963ea5e6c19d98d4ea028d8e898dad96ea19a80ade95dca",
     "d0f0609d1613138d354f7e95f19fb556bf52d751947241e8c7118df5ef0ae175"},
};

// Turns the table's text into bytes for the inputs. Results are compared the other way round,
// through toHex, which writes lowercase, so the expected values in the table must be lowercase
// too.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

TEST(SyncPasscodeExchange, MatchesThePublishedKnownAnswers)
{
    for (const KnownAnswer& v : kVectors) {
        SCOPED_TRACE(std::string("A='") + v.idA + "', B='" + v.idB + "'");
        LGRSpake2 a(LGRSpake2::Role::A, v.idA, v.idB);
        LGRSpake2 b(LGRSpake2::Role::B, v.idA, v.idB);
        // Both sides get the same w, but A gets x and B gets y as its own secret scalar. Fixing
        // these values makes the shares repeatable, so they can be compared with the table.
        ASSERT_TRUE(a.startWithScalars(hex(v.w), hex(v.x)));
        ASSERT_TRUE(b.startWithScalars(hex(v.w), hex(v.y)));
        EXPECT_EQ(a.share().toHex(), QByteArray(v.pA));
        EXPECT_EQ(b.share().toHex(), QByteArray(v.pB));
        // finish needs the other side's share, so both sides must have started before either one
        // finishes.
        ASSERT_TRUE(a.finish(b.share()));
        ASSERT_TRUE(b.finish(a.share()));
        // The two sides reach these values from different secrets, so both are held against the
        // same columns. Agreement between them alone would not show that the values are the
        // published ones.
        for (const LGRSpake2* side : {&a, &b}) {
            EXPECT_EQ(side->sharedPoint().toHex(), QByteArray(v.K));
            EXPECT_EQ(side->sharedKey().toHex(), QByteArray(v.Ke));
            EXPECT_EQ(side->authenticationKey().toHex(), QByteArray(v.Ka));
            EXPECT_EQ(side->confirmationKeyA().toHex(), QByteArray(v.KcA));
            EXPECT_EQ(side->confirmationKeyB().toHex(), QByteArray(v.KcB));
        }
        EXPECT_EQ(a.confirmation().toHex(), QByteArray(v.confA));
        EXPECT_EQ(b.confirmation().toHex(), QByteArray(v.confB));
        EXPECT_TRUE(a.verifyPeerConfirmation(b.confirmation()));
        EXPECT_TRUE(b.verifyPeerConfirmation(a.confirmation()));
        // A side's own confirmation is not the other's: reflecting it back fails.
        EXPECT_FALSE(a.verifyPeerConfirmation(a.confirmation()));
    }
}

TEST(SyncPasscodeExchange, OnlyTheSamePasscodeAndContextAgree)
{
    struct Case {
        const char* name;
        // Passcodes are text, not numbers: the leading zero of 04711 is one of its five digits.
        QString codeA, codeB;
        // The context goes to the constructor and never crosses over with the shares. Each side
        // brings its own, and a difference shows only in the keys and confirmations.
        QByteArray contextA, contextB;
        bool agree;
    } cases[] = {
        {"same passcode", "04711", "04711", "document 1", "document 1", true},
        {"one digit off", "04711", "04712", "document 1", "document 1", false},
        {"other document", "04711", "04711", "document 1", "document 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LGRSpake2 a(LGRSpake2::Role::A, "initiating", "listening", c.contextA);
        LGRSpake2 b(LGRSpake2::Role::B, "initiating", "listening", c.contextB);
        ASSERT_TRUE(a.startWithPasscode(c.codeA));
        ASSERT_TRUE(b.startWithPasscode(c.codeB));
        // finish succeeds in the disagreeing cases as well, because a share made from another
        // passcode is still a valid point. Only the confirmations reveal the mismatch, so a caller
        // must not use the shared key before verifying the peer's confirmation.
        ASSERT_TRUE(a.finish(b.share()));
        ASSERT_TRUE(b.finish(a.share()));
        EXPECT_EQ(b.verifyPeerConfirmation(a.confirmation()), c.agree);
        EXPECT_EQ(a.verifyPeerConfirmation(b.confirmation()), c.agree);
        EXPECT_EQ(a.sharedKey() == b.sharedKey(), c.agree);
    }
}

TEST(SyncPasscodeExchange, RefusesSharesThatAreNoPointOfTheCurve)
{
    LGRSpake2 b(LGRSpake2::Role::B, "initiating", "listening");
    ASSERT_TRUE(b.startWithPasscode("12345"));
    QByteArray offCurve = b.share();
    // A share is 65 bytes: a leading 04, then 32 bytes of x and 32 of y. Byte 64 is the last byte
    // of y, so flipping its lowest bit moves y by one while x stays, and the point leaves the
    // curve.
    offCurve[64] = char(offCurve[64] ^ 1);
    // Besides the point off the curve, these are wrong in form: nothing at all, a single zero
    // byte, the right length filled with zeros, a share cut to 33 bytes, and a full share with one
    // byte too many (66).
    const QList<QByteArray> shares = {QByteArray(), QByteArray(1, '\0'), QByteArray(65, '\0'), offCurve,
                                      b.share().left(33), b.share() + "x"};
    for (const QByteArray& share : shares) {
        // Every share meets a newly started side, so a refusal cannot be left over from the share
        // before it.
        LGRSpake2 a(LGRSpake2::Role::A, "initiating", "listening");
        ASSERT_TRUE(a.startWithPasscode("12345"));
        EXPECT_FALSE(a.finish(share)) << share.toHex().constData();
        // After a refused share there must be no confirmation that a caller could send by mistake.
        EXPECT_TRUE(a.confirmation().isEmpty());
    }
}

TEST(SyncPasscodeExchange, PasscodesAreFiveDigitsDrawnAfresh)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString code = LGRSyncPasscode::draw();
        EXPECT_TRUE(LGRSyncPasscode::isWellFormed(code)) << code.toStdString();
        EXPECT_NE(code, QStringLiteral("72947"));
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 150); // five digits drawn at random rarely repeat in 200 draws
    // Covers too short, too long and a letter inside. "1234 " has the right length but ends in a
    // space, and the last text is five Arabic-Indic digits, which Unicode counts as digits, so a
    // general digit test would wrongly accept it.
    for (const char* text : {"1234", "123456", "12a45", "1234 ", "١٢٣٤٥"})
        EXPECT_FALSE(LGRSyncPasscode::isWellFormed(QString::fromUtf8(text))) << text;
}

// Two peers' directional keys after a successful exchange.
struct Keys {
    LGRSyncRecords::DirectionKeys keys;
    Keys()
    {
        LGRSpake2 a(LGRSpake2::Role::A, "initiating", "listening");
        LGRSpake2 b(LGRSpake2::Role::B, "initiating", "listening");
        a.startWithPasscode("55555");
        b.startWithPasscode("55555");
        a.finish(b.share());
        b.finish(a.share());
        // One side's key is enough, since both sides hold the same shared key once their passcodes
        // and contexts match.
        keys = LGRSyncRecords::deriveKeys(a.sharedKey());
    }
};

using Status = LGRSyncFrameAssembler::Status;

// Feeds a frame in chunks of `chunk` bytes; the final status.
Status feed(LGRSyncFrameAssembler& assembler, const QByteArray& frame, int64_t chunk)
{
    Status status = Status::Incomplete;
    // Stops at the first status other than Incomplete, so bytes after a completed or failed frame
    // are not delivered. The last chunk may be shorter: 120 bytes in chunks of 50 go in as 50, 50
    // and 20. The chunk must be positive or the loop would not advance.
    for (int64_t at = 0; at < frame.size() && status == Status::Incomplete; at += chunk)
        status = assembler.receive(frame.mid(at, chunk));
    return status;
}

TEST(SyncSealedRecords, FilesAndAnswersArriveOpenedWhateverTheChunking)
{
    const Keys k;
    ASSERT_EQ(k.keys.initiatingToListening.size(), LGRSyncRecords::keyLength);
    // With equal keys, a record sent one way could be opened as if it came from the other side.
    ASSERT_NE(k.keys.initiatingToListening, k.keys.listeningToInitiating);
    QTemporaryDir directory;
    // One sealer, opener and assembler serve all the cases, so this also checks that they stay in
    // step over several frames of different types and sizes.
    LGRSyncSealer sealer(k.keys.listeningToInitiating);
    LGRSyncOpener opener(k.keys.listeningToInitiating);
    LGRSyncFrameAssembler assembler(directory.path());
    assembler.setBodyFilter(opener.bodyFilter());

    const QByteArray file = randomBytes(123456, 7);
    // The chunk sizes put the breaks in different places: 1 << 20 delivers the whole frame at
    // once, 8 delivers the header alone, and 5 splits the 8-byte header itself.
    struct Case {
        int32_t type;
        QByteArray plaintext;
        int64_t chunk;
    } cases[] = {
        {610, file, 50000}, {610, file, 4093}, {610, file, 1 << 20}, {610, QByteArray(), 8},
        {610, file.left(49992), 50016}, {710, file, 65536}, {100, "archive of success", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QByteArray frame = sealer.sealedFrame(c.type, c.plaintext);
        // The frame is the 8-byte header followed by the sealed body, whose length depends on the
        // type as well as on the plaintext size.
        ASSERT_EQ(frame.size(), 8 + LGRSyncRecords::sealedBodyLength(c.type, c.plaintext.size()));
        // What travels is not what was sealed.
        if (c.plaintext.size() > 16) {
            // An empty search text counts as contained in any array, so the size condition keeps
            // the empty plaintext out. The short text of type 100 has 18 bytes and is still
            // checked.
            EXPECT_FALSE(frame.contains(c.plaintext.left(16)));
        }
        ASSERT_EQ(feed(assembler, frame, c.chunk), Status::Complete);
        const LGRSyncMessage message = assembler.takeMessage();
        EXPECT_EQ(message.type, c.type);
        // Types that carry a file leave their opened body on disk at filePath; the others hand it
        // over in data.
        if (LGRSyncMessageType::carriesFile(c.type)) {
            QFile received(message.filePath);
            ASSERT_TRUE(received.open(QIODevice::ReadOnly));
            // Comparing inside EXPECT_TRUE keeps a failure from printing both large buffers.
            EXPECT_TRUE(received.readAll() == c.plaintext);
        } else {
            EXPECT_EQ(message.data, c.plaintext);
        }
    }
    // Frames of other types pass through unsealed.
    ASSERT_EQ(assembler.receive(LGRSyncFrame(500, "share")), Status::Complete);
    EXPECT_EQ(assembler.takeMessage().data, QByteArray("share"));
}

TEST(SyncSealedRecords, AFlippedBitAReplayOrTheWrongKeyEndsTheFrame)
{
    const Keys k;
    const QByteArray file = randomBytes(120000, 9); // three records of a 610 body
    LGRSyncSealer sealer(k.keys.listeningToInitiating);
    const QByteArray frame = sealer.sealedFrame(610, file);
    // Same plaintext and key as the first frame, but sealed later in the sequence, which is what
    // makes it unacceptable to an opener that has seen nothing yet.
    const QByteArray second = sealer.sealedFrame(610, file);

    struct Case {
        const char* name;
        QByteArray frame;
        QByteArray key;
    };
    QList<Case> cases;
    // Positions count bits over the whole frame: bit / 8 picks the byte and bit % 8 the bit in it.
    // So 8 * 8 + 3 = 67 gives byte 8, bit 3, the first byte of the body. The first two positions
    // fall in the header, the last is the top bit of the final byte.
    for (int64_t bit : {int64_t(0), int64_t(8 * 5), int64_t(8 * 8 + 3), int64_t(8 * 60000), int64_t(8 * frame.size() - 1)}) {
        QByteArray flipped = frame;
        const qsizetype at = qsizetype(bit / 8);
        flipped[at] = char(flipped.at(at) ^ (1 << (bit % 8)));
        cases << Case{"flipped bit", flipped, k.keys.listeningToInitiating};
    }
    cases << Case{"the other direction's key", frame, k.keys.initiatingToListening};
    cases << Case{"second frame first (records out of order)", second, k.keys.listeningToInitiating};
    QByteArray cut = frame;
    cut.chop(20);
    LGRSyncMessageHeader shorter = LGRSyncMessageHeader::decode(cut.constData());
    // The length counts the header too, so it drops by exactly the 20 bytes removed. With the old
    // length the assembler would go on waiting for the rest, and the frame would end as Incomplete
    // instead of reaching the check of its last record.
    shorter.length -= 20;
    cases << Case{"last record cut and length fixed", shorter.encoded() + cut.mid(8), k.keys.listeningToInitiating};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        // A fresh opener expects the first record, so each case fails for its own change and not
        // because an earlier case moved the sequence on.
        LGRSyncOpener opener(c.key);
        LGRSyncFrameAssembler assembler(directory.path());
        assembler.setBodyFilter(opener.bodyFilter());
        const Status status = feed(assembler, c.frame, 50000);
        EXPECT_EQ(status, Status::Failed);
        // Bits flipped in the header's length may also make the frame too short or too long; either way it fails.
        EXPECT_TRUE(QDir(directory.path()).isEmpty());
    }

    // The same frame delivered twice: the second copy is a replay.
    QTemporaryDir directory;
    LGRSyncOpener opener(k.keys.listeningToInitiating);
    LGRSyncFrameAssembler assembler(directory.path());
    assembler.setBodyFilter(opener.bodyFilter());
    // The first delivery has to succeed, which shows that the frame itself is good and that the
    // second fails only because it is repeated.
    ASSERT_EQ(feed(assembler, frame, 50000), Status::Complete);
    assembler.takeMessage();
    EXPECT_EQ(feed(assembler, frame, 50000), Status::Failed);
}

TEST(SyncSealedRecords, OpeningHoldsAtMostOneRecord)
{
    const Keys k;
    QTemporaryDir directory;
    LGRSyncSealer sealer(k.keys.initiatingToListening);
    LGRSyncOpener opener(k.keys.initiatingToListening);
    LGRSyncFrameAssembler assembler(directory.path());
    assembler.setBodyFilter(opener.bodyFilter());
    const QByteArray file = randomBytes(3 * 1000 * 1000, 11);
    ASSERT_EQ(feed(assembler, sealer.sealedFrame(710, file), 65536), Status::Complete);
    EXPECT_EQ(QFileInfo(assembler.takeMessage().filePath).size(), file.size());
    // The limit is one record of 500000 bytes plus 16 bytes of sealing, far below the 3000000
    // bytes of the file. An assembler that collected the whole body before opening it would exceed
    // this.
    EXPECT_LE(assembler.peakBufferedBytes(), 500000 + 16);
}

} // namespace
