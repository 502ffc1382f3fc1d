#pragma once
// Stand-in for the store's in-app product page: a view controller that loads one product
// by its item identifier. Loads are recorded and nothing is fetched; a load ends when the
// store answers (AnswerLoad), and the user closing the page tells the delegate (Finish).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIViewController.h"

class SKStoreProductViewController;

class SKStoreProductViewControllerDelegate
{
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(SKStoreProductViewController* controller) = 0;
};

class SKStoreProductViewController : public UIViewController
{
public:
    static constexpr int kModalPresentationFullScreen = 0;
    static constexpr int kModalPresentationPageSheet = 1;

    // The completion's error text is empty when the product loaded.
    typedef std::function<void(bool loaded, const std::string& error)> LoadCompletion;

    SKStoreProductViewControllerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(SKStoreProductViewControllerDelegate* delegate) { m_Delegate = delegate; }
    int modalPresentationStyle() const { return m_ModalStyle; }
    void setModalPresentationStyle(int style) { m_ModalStyle = style; }

    void loadProductWithItemIdentifier(int64_t itemIdentifier, LoadCompletion completion);
    int64_t requestedItem() const { return m_Item; }

    // The store's answer to the load; the user closing the page.
    void AnswerLoad(bool loaded, const std::string& error = std::string());
    void Finish();

    // Item identifiers requested in this process since the last reset.
    static std::vector<int64_t> RequestedItemsForTests();
    static void ResetForTests();

private:
    SKStoreProductViewControllerDelegate* m_Delegate = nullptr;
    int m_ModalStyle = kModalPresentationFullScreen;
    int64_t m_Item = -1;
    LoadCompletion m_Completion;
};
