#pragma once
// Particle emitters. Created from a ".plist" name: the file is read when the asset
// tree has it (the usual emitter keys), else sensible defaults are used; the name is
// kept for the renderer. Particles are simulated here, deterministically, while the
// node runs; the renderer only draws getParticles().
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"

namespace eng {

// What an emitter file sets; the defaults stand for a file that is missing.
struct EmitterSettings {
    std::string texture_;
    float duration_ = 0.1f;
    float emissionRate_ = 100.0f;
    unsigned maxParticles_ = 30;
    float life_ = 1.0f, lifeVar_ = 0.2f;
    float speed_ = 60.0f, speedVar_ = 20.0f;
    float angle_ = 90.0f, angleVar_ = 360.0f;
    Vec2 gravity_;
    Vec2 posVar_;
    float startSize_ = 16.0f, startSizeVar_ = 4.0f;
    float endSize_ = 4.0f, endSizeVar_ = 0.0f;
    Color4B startColor_ = Color4B(255, 220, 160, 255);
    Color4B endColor_ = Color4B(255, 120, 40, 0);
};

// The emitter files read so far, in the engine context (core_state.h). Effects
// are made on every hit and death: each file is read and parsed once (again
// after the asset root or search paths change).
struct EmitterFiles {
    std::unordered_map<std::string, std::optional<EmitterSettings>> assets;  // by asset name; none: no file
    unsigned generation = 0;  // FileUtils' asset generation assets is for
    EmitterSettings fromPath;  // the last file read by its full path
    std::set<std::string> missing;  // said once each
};

class ParticleSystem : public Node, protected EmitterSettings {
public:
    ParticleSystem() = default;
    struct Particle {
        Vec2 position;  // in the emitter's space
        Vec2 velocity;
        float age = 0.0f;
        float life = 1.0f;
        float size = 8.0f;
        float sizeDelta = 0.0f;  // per second
        Color4B color = Color4B::WHITE;
        float rotation = 0.0f;
    };
    static constexpr float DURATION_INFINITY = -1.0f;

    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    using Node::init;
    bool init(const std::string& plistFile);
    const char* typeName() const override { return "ParticleSystem"; }

    const std::string& getFileName() const { return fileName_; }
    // The picture of one particle ("" draws a soft dot).
    const std::string& getTextureName() const { return texture_; }
    void setTexture(const std::string& pictureName) { texture_ = pictureName; }

    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setTotalParticles(unsigned n) { maxParticles_ = n; }
    unsigned getTotalParticles() const { return maxParticles_; }
    void setLife(float s) { life_ = s; }
    float getLife() const { return life_; }
    void setLifeVar(float s) { lifeVar_ = s; }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    void setAngle(float degrees) { angle_ = degrees; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setStartSize(float s) { startSize_ = s; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    void setStartColor(const Color4B& c) { startColor_ = c; }
    void setEndColor(const Color4B& c) { endColor_ = c; }
    const Color4B& getStartColor() const { return startColor_; }
    const Color4B& getEndColor() const { return endColor_; }
    // Remove the node from its parent once the emission ended and the last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void resetSystem();
    void stopSystem() { active_ = false; }
    bool isActive() const { return active_; }
    const std::vector<Particle>& getParticles() const { return particles_; }

    void update(float dt) override;

protected:
    float random01();
    float randomMinus1To1() { return random01() * 2.0f - 1.0f; }
    void emitOne();

    std::string fileName_;
    bool autoRemove_ = true;

    bool active_ = true;
    float elapsed_ = 0.0f;
    float emitCarry_ = 0.0f;
    unsigned seed_ = 1;
    std::vector<Particle> particles_;
};

// Snow over the top edge of the window, falling forever.
class ParticleSnow : public ParticleSystem {
public:
    ParticleSnow() = default;
    static RefPtr<ParticleSnow> create();
    bool init() override;
    const char* typeName() const override { return "ParticleSnow"; }

private:
};

}  // namespace eng
