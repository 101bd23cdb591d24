#include "ads/HouseAdNetwork.h"

#include "core/Runtime.h"
#include "scene/Button.h"
#include "scene/Image.h"

namespace rt::ads {

namespace {

using Shared = HouseAdNetwork::Shared;

// Keeps an ad's object above every screen that loads after it, and tells its
// ad when the object goes.
class AdView : public Component {
public:
    explicit AdView(std::function<void()> gone) : gone_(std::move(gone)) {}
    void onScreenLoaded() override { standOnTop(object()); }
    void onDestroy() override {
        if (gone_) gone_();
    }
    bool wantsStart() const override { return false; }
    void forget() { gone_ = nullptr; }

    // Above the screen and the ads shown before, but under the run's own
    // layers that stand on top of the screen (a notice that outlives screens):
    // what the game has to tell the player is never hidden by an ad.
    static void standOnTop(Object& o) {
        Object& parent = *o.parent();
        int at = int(parent.childCount()) - 1;
        o.setSiblingIndex(at);
        while (at > 0) {
            Object& below = parent.childAt(size_t(at - 1));
            if (!below.survivesScreenChange() || below.get<AdView>()) break;
            --at;
        }
        o.setSiblingIndex(at);
    }

private:
    std::function<void()> gone_;
};

// The object an ad shows through, made on first showing and gone with its ad.
// `made`, when given, lists the objects of every slot that is made.
class ViewSlot {
public:
    explicit ViewSlot(std::set<const Object*>* made = nullptr) : made_(made) {}
    ~ViewSlot() { drop(); }
    Object* get() const { return view_ ? &view_->object() : nullptr; }
    Object& make(Runtime& rt, const std::string& name) {
        Object& o = rt.root().createChild(name);
        o.setSurvivesScreenChange(true);
        view_ = &o.add<AdView>([this] { gone(); });
        AdView::standOnTop(o);
        if (made_) made_->insert(&o);
        return o;
    }
    void drop() {
        if (!view_) return;
        view_->forget();
        view_->object().destroy();
        gone();
    }

private:
    void gone() {
        if (made_ && view_) made_->erase(&view_->object());
        view_ = nullptr;
    }
    std::set<const Object*>* made_;
    AdView* view_ = nullptr;
};

// Raises an ad's load result on the main loop, one frame after the request,
// unless the ad has gone by then.
template <class Ad>
void finishLoad(const std::shared_ptr<Shared>& shared, const std::weak_ptr<bool>& alive, Ad* ad, const Picture& picture,
                std::function<void()> loaded) {
    if (!shared->rt) return;
    shared->rt->post([shared, alive, ad, picture, loaded] {
        if (alive.expired() || !shared->rt) return;
        if (shared->ads.ships && !shared->ads.ships(picture)) {
            ad->OnAdFailedToLoad.raise({"no house ad to show (" + picture.id + " is missing)"});
            return;
        }
        loaded();
        ad->OnAdLoaded.raise({});
    });
}

// The full-screen card of interstitials and videos; the close button ends it.
Object& showCard(Runtime& rt, ViewSlot& slot, const HouseAds& ads, const std::string& name, std::function<void()> closed) {
    Object& o = slot.make(rt, name);
    o.localPosition = {kReferenceSize.x / 2, kReferenceSize.y / 2, 0};
    o.size = kReferenceSize;
    o.add<Panel>(Color{0.02f, 0.03f, 0.08f, 0.92f}, 0).backdrop = true;  // over the window's margins too
    Object& card = o.createChild("Card");
    card.size = {kReferenceSize.x * 0.86f, kReferenceSize.y * 0.7f};
    card.add<Image>(ads.card, true);
    if (!ads.headline.empty()) {
        Object& line = card.createChild("Headline");
        line.localPosition = {0, card.size.y * 0.05f, 0};  // between the picture's squares and its row of shapes
        line.size = {card.size.x * 0.86f, 110};
        TextStyle style;
        style.size = 56;
        style.bold = true;
        line.add<Text>(ads.headline, style);
    }
    Button& open = card.add<Button>();
    std::string link = ads.link;
    Runtime* r = &rt;
    open.addListener([r, link] { r->platform().openUrl(link); });
    Object& close = o.createChild("Close");
    close.localPosition = {kReferenceSize.x * 0.36f, -kReferenceSize.y * 0.38f, 0};
    close.size = {130, 130};
    close.add<Image>(ads.close, true);
    close.add<Button>().addListener(std::move(closed));
    return o;
}

class HouseBanner : public BannerView {
public:
    HouseBanner(std::shared_ptr<Shared> s, AdSize size, AdPosition pos)
        : shared_(std::move(s)), size_(size), position_(pos), slot_(&shared_->banners) {}
    void LoadAd(const AdRequest&) override { finishLoad(shared_, alive_, this, shared_->ads.banner, [this] { loaded_ = true; }); }
    void Show() override {
        if (!loaded_ || !shared_->rt) return;
        Object* o = slot_.get();
        if (!o) o = &make(*shared_->rt);
        o->setActive(true);
    }
    void Hide() override {
        if (Object* o = slot_.get()) o->setActive(false);
    }

private:
    Object& make(Runtime& rt) {
        Object& o = slot_.make(rt, "HouseBanner");
        const Rect area = bannerArea(size_, position_);
        o.size = {area.w, area.h};
        o.localPosition = {area.x + area.w / 2, area.y + area.h / 2, 0};
        o.add<Image>(shared_->ads.banner, true);
        Runtime* r = &rt;
        std::string link = shared_->ads.link;
        o.add<Button>().addListener([this, r, link] {
            OnAdOpening.raise({});
            OnAdLeavingApplication.raise({});
            r->platform().openUrl(link);
        });
        return o;
    }
    std::shared_ptr<Shared> shared_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    ViewSlot slot_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A full-screen card: loaded once, shown once per load, closed by its button.
template <class Ad>
class HouseCard : public Ad {
public:
    HouseCard(std::shared_ptr<Shared> s, const char* name) : shared_(std::move(s)), name_(name) {}
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_ || !shared_->rt || slot_.get()) return;
        loaded_ = false;  // each load is shown once
        showCard(*shared_->rt, slot_, shared_->ads, name_, [this] {
            slot_.drop();
            closed();
        });
        opened();
    }

protected:
    void load() { finishLoad(shared_, alive_, this, shared_->ads.card, [this] { loaded_ = true; }); }
    virtual void opened() { this->OnAdOpening.raise({}); }
    virtual void closed() { this->OnAdClosed.raise({}); }

private:
    std::shared_ptr<Shared> shared_;
    const char* name_;
    bool loaded_ = false;
    ViewSlot slot_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class HouseInterstitial : public HouseCard<InterstitialAd> {
public:
    explicit HouseInterstitial(std::shared_ptr<Shared> s) : HouseCard(std::move(s), "HouseInterstitial") {}
    void LoadAd(const AdRequest&) override { load(); }
};

// The video is the card too; closing it earns the reward.
class HouseVideo : public HouseCard<RewardBasedVideoAd> {
public:
    explicit HouseVideo(std::shared_ptr<Shared> s) : HouseCard(std::move(s), "HouseVideo") {}
    void LoadAd(const AdRequest&, const std::string&) override { load(); }

private:
    void opened() override {
        OnAdOpening.raise({});
        OnAdStarted.raise({});
    }
    void closed() override {
        OnAdRewarded.raise({"reward", 1});
        OnAdClosed.raise({});
    }
};

}  // namespace

HouseAdNetwork::HouseAdNetwork(HouseAds ads) : shared_(std::make_shared<Shared>()) { shared_->ads = std::move(ads); }

HouseAdNetwork::~HouseAdNetwork() { shared_->rt = nullptr; }

void HouseAdNetwork::attach(Runtime& rt) { shared_->rt = &rt; }

void HouseAdNetwork::Initialize(const std::string& appId) { shared_->appId = appId; }

std::unique_ptr<BannerView> HouseAdNetwork::CreateBanner(const std::string&, AdSize size, AdPosition position) {
    return std::make_unique<HouseBanner>(shared_, size, position);
}

std::unique_ptr<InterstitialAd> HouseAdNetwork::CreateInterstitial(const std::string&) {
    return std::make_unique<HouseInterstitial>(shared_);
}

RewardBasedVideoAd& HouseAdNetwork::RewardBasedVideo() {
    if (!video_) video_ = std::make_unique<HouseVideo>(shared_);
    return *video_;
}

std::vector<const Object*> HouseAdNetwork::shownBanners() const {
    std::vector<const Object*> shown;
    for (const Object* o : shared_->banners)
        if (o->activeInHierarchy()) shown.push_back(o);
    return shown;
}

}  // namespace rt::ads
