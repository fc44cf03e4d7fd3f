/*
 * Tests particle emitters built from plist files, and the file lookups and writes beneath them. A
 * name is tried under the search paths and then the asset root, which the ZD_ASSETS variable
 * overrides while it is set; a name that is not found gives an empty path. The file service is one
 * shared object, so tests that change its settings reset it at the end.
 */
#include <cstdlib>
#include <filesystem>

#include "engine_fixture.h"

using namespace eng;

class EngineCoreParticleTest : public EngineCoreTest {
protected:
    // The base setup runs first, so the root and search path set here are the ones that stand;
    // TearDown ends with the base class in turn.
    void SetUp() override {
        EngineCoreTest::SetUp();
        FileUtils::getInstance()->setAssetRoot(testAssets());
        FileUtils::getInstance()->setSearchPaths({"particles"});
        // The test tree, not the game's, for this fixture.
        if (const char* env = std::getenv("ZD_ASSETS")) savedEnv = env;
        unsetenv("ZD_ASSETS");
    }
    void TearDown() override {
        if (!savedEnv.empty()) setenv("ZD_ASSETS", savedEnv.c_str(), 1);
        FileUtils::getInstance()->reset();
        EngineCoreTest::TearDown();
    }
    std::string savedEnv;
};

TEST_F(EngineCoreParticleTest, PlistBurstEmitsThenRemovesItself) {
    auto burst = ParticleSystem::create("Burst.plist");
    EXPECT_EQ(burst->getTextureName(), "spark.png");
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.2f);
    // With the 0.5 s life seen below, 40 per second corresponds to a maximum of 20 particles.
    EXPECT_FLOAT_EQ(burst->getEmissionRate(), 40.0f);  // maxParticles / lifespan
    scene->addChild(burst);
    frames(12);  // 0.2 s: eight particles
    EXPECT_EQ(burst->getParticles().size(), 8u);
    EXPECT_FALSE(burst->isActive());
    frames(30);  // the last one dies 0.5 s after its birth
    EXPECT_EQ(burst->getParent(), nullptr);
}

TEST_F(EngineCoreParticleTest, MissingPlistStillMakesAnEmitterAndSnowNeverStops) {
    auto missing = ParticleSystem::create("Nothing.plist");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getFileName(), "Nothing.plist");
    auto snow = ParticleSnow::create();
    scene->addChild(snow);
    // 600 frames are 10 s; unlike the burst, the emitter must still be active and in the scene
    // then.
    frames(600);
    EXPECT_TRUE(snow->isActive());
    EXPECT_EQ(snow->getParent(), scene.get());
    EXPECT_FALSE(snow->getParticles().empty());
}

TEST_F(EngineCoreParticleTest, AssetNamesStayInsideTheRoot) {
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->fullPathForFilename("Burst.plist"), testAssets() + "/particles/Burst.plist");
    EXPECT_EQ(files->fullPathForFilename("hd/real.png"), testAssets() + "/hd/real.png");
    // Too many steps up give an empty path: the second name enters one folder but leaves two.
    EXPECT_EQ(files->fullPathForFilename("../engine_core/assets/pictures.json"), "");
    EXPECT_EQ(files->fullPathForFilename("particles/../../CMakeLists.txt"), "");
}

// Lookups in the asset tree are kept: a change of search paths or root must show at once.
TEST_F(EngineCoreParticleTest, AssetLookupsFollowTheSearchPathsAndTheRoot) {
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(ParticleSystem::create("Burst.plist")->getTextureName(), "spark.png");
    files->setSearchPaths({});
    EXPECT_EQ(files->fullPathForFilename("Burst.plist"), "");
    EXPECT_EQ(ParticleSystem::create("Burst.plist")->getTextureName(), "") << "the default burst now";
    // A name with its folder in it is found from the root, so this one needs no search path.
    EXPECT_EQ(ParticleSystem::create("particles/Burst.plist")->getTextureName(), "spark.png");

    files->setSearchPaths({"particles"});
    // No setter is called here: the variable alone must change the result, even for a name already
    // looked up under the old root.
    setenv("ZD_ASSETS", (std::string(ZD_SOURCE_DIR) + "/assets").c_str(), 1);
    EXPECT_EQ(files->fullPathForFilename("pictures.json"), std::string(ZD_SOURCE_DIR) + "/assets/pictures.json");
    EXPECT_EQ(files->fullPathForFilename("Burst.plist"), "") << "the game's tree has no such emitter";
    unsetenv("ZD_ASSETS");
    EXPECT_EQ(files->fullPathForFilename("Burst.plist"), testAssets() + "/particles/Burst.plist");
}

TEST(EngineCoreFiles, FullPathsAreLookedUpAfresh) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = std::string(ZD_BINARY_DIR) + "/h1-appears.txt";
    std::filesystem::remove(path);
    // The miss is asked for first, so a remembered miss would show up once the file exists.
    EXPECT_EQ(files->fullPathForFilename(path), "");
    EXPECT_EQ(files->getStringFromFile(path), "");
    ASSERT_TRUE(files->writeStringToFile("now here", path));
    EXPECT_EQ(files->fullPathForFilename(path), path);
    EXPECT_EQ(files->getStringFromFile(path), "now here");
    std::filesystem::remove(path);
}

TEST(EngineCoreFiles, WritableFolderIsCreatedAndWritesReplaceWholeFiles) {
    FileUtils* files = FileUtils::getInstance();
    std::string dir = std::string(ZD_BINARY_DIR) + "/h1-files/a/b";
    std::filesystem::remove_all(std::string(ZD_BINARY_DIR) + "/h1-files");
    ASSERT_TRUE(files->setWritablePath(dir));
    EXPECT_EQ(files->getWritablePath(), dir + "/");
    EXPECT_TRUE(files->isDirectoryExist(dir));
    std::string path = files->getWritablePath() + "x.txt";
    EXPECT_TRUE(files->writeStringToFile("first, longer", path));
    // The second text is shorter, so writing over the old bytes without cutting the file would
    // leave "second longer".
    EXPECT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "second");
    files->reset();
}
