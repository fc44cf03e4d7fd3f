/*
 * Tests how a picture name becomes a source, a size and a kind, and how sprites use the result. A
 * name is looked up as a real PNG under the search paths and then the asset root, and a manifest
 * entry stands in when no PNG is found. The registry is a singleton, so what one lookup caches or
 * one failed load drops is seen by the next call.
 */
#include "engine_fixture.h"

using namespace eng;

class EngineCorePictureTest : public EngineCoreTest {
protected:
    PictureRegistry& pictures = PictureRegistry::getInstance();
};

TEST_F(EngineCorePictureTest, RealPngWinsOverTheManifestAndIsScaledToPoints) {
    Director::getInstance()->setSearchPaths({"hd"});
    PictureInfo info = pictures.resolve("real.png");
    EXPECT_EQ(info.source, PictureInfo::Source::Png);
    EXPECT_EQ(info.path, testAssets() + "/hd/real.png");
    EXPECT_EQ(info.size, Size(40, 60));
    EXPECT_EQ(info.kind, "hero") << "the manifest still names its kind";

    Director::getInstance()->setContentScaleFactor(2.0f);
    // The name was resolved at scale 1 just before, so a kept result must not carry its old size
    // over: 40 x 60 pixels at scale 2 make 20 x 30 points.
    EXPECT_EQ(pictures.resolve("real.png").size, Size(20, 30));
    auto sprite = Sprite::create("real.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 30));
}

TEST_F(EngineCorePictureTest, PngOutsideTheSearchPathIsFoundAtTheRoot) {
    Director::getInstance()->setSearchPaths({"hd"});
    EXPECT_EQ(pictures.resolve("root_only.png").size, Size(10, 10));
    Director::getInstance()->setSearchPaths({});
    EXPECT_EQ(pictures.resolve("real.png").source, PictureInfo::Source::Manifest) << "hd is not searched now";
}

TEST_F(EngineCorePictureTest, SearchPathsSetOnTheFilesAreFollowedToo) {
    FileUtils::getInstance()->setSearchPaths({"hd"});
    EXPECT_EQ(pictures.resolve("real.png").source, PictureInfo::Source::Png);
    FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(pictures.resolve("real.png").source, PictureInfo::Source::Manifest);
}

TEST_F(EngineCorePictureTest, ManifestEntriesAndMissingPictures) {
    PictureInfo man = pictures.resolve("man_1.png");
    EXPECT_EQ(man.source, PictureInfo::Source::Manifest);
    EXPECT_EQ(man.size, Size(38, 58));
    EXPECT_EQ(man.color, Color4B(0x3b, 0x82, 0xf6, 255));
    EXPECT_EQ(man.label, "Man");
    EXPECT_EQ(pictures.resolve("no_kind.png").size, Size(5, 6));
    EXPECT_FALSE(pictures.exists("bad_size.png")) << "an entry without a proper size is skipped";
    EXPECT_FALSE(pictures.exists("nothing.png"));
    EXPECT_FALSE(Sprite::create("nothing.png")) << "so the game can fall back to blank.png";
}

TEST_F(EngineCorePictureTest, NamesThatClimbOutOfTheAssetsAreRefused) {
    // The third name enters one folder and leaves two, so it ends above the root although it
    // starts inside.
    for (const char* name : {"../assets/hd/real.png", "/etc/passwd", "hd/../../x.png", ""}) {
        EXPECT_FALSE(pictures.exists(name)) << name;
    }
}

TEST_F(EngineCorePictureTest, SpriteFrameChangeKeepsTheOldPictureWhenTheNewOneIsMissing) {
    auto sprite = Sprite::create("man_1.png");
    EXPECT_TRUE(sprite->setSpriteFrame("man_2.png"));
    // man_1.png is 38 x 58, so this size proves that the picture was really swapped.
    EXPECT_EQ(sprite->getContentSize(), Size(40, 60));
    EXPECT_FALSE(sprite->setSpriteFrame("nothing.png"));
    EXPECT_EQ(sprite->getPictureName(), "man_2.png");
}

TEST_F(EngineCorePictureTest, MalformedManifestIsReportedAndPngsStillResolve) {
    EXPECT_FALSE(pictures.loadManifestText("{\"pictures\": [1, 2"));
    // A failed parse also drops the entries loaded before it, so this name is gone until load
    // reads the manifest again.
    EXPECT_FALSE(pictures.exists("man_1.png"));
    Director::getInstance()->setSearchPaths({"hd"});
    EXPECT_TRUE(pictures.exists("real.png"));
    EXPECT_TRUE(pictures.load(testAssets()));
    EXPECT_TRUE(pictures.exists("man_1.png"));
}

TEST_F(EngineCorePictureTest, PurgeOnlyClearsTheCache) {
    pictures.resolve("man_1.png");
    EXPECT_GT(pictures.cachedCount(), 0u);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(pictures.cachedCount(), 0u);
    // The manifest itself outlives the purge, so the entry resolves again without a reload.
    EXPECT_EQ(pictures.resolve("man_1.png").size, Size(38, 58));
}
