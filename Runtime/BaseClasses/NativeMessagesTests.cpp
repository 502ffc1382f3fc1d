/*
 * Covers the path of a native message: NuvroSendMessage queues it, ProcessNativeMessages takes out
 * the waiting batch, looks up the game object and hands the message to the installed receiver. A
 * recording receiver stores what it accepts and can send replies while it runs, from its own or
 * another thread. The fixture installs it in SetUp and removes it in TearDown, along with messages
 * still queued, because queue and receiver are shared by the whole process.
 */
#include "Runtime/BaseClasses/NativeMessages.h"

#include <string>
#include <thread>
#include <vector>

#include "Runtime/GameCode/GameObjectHierarchyFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
// Owns copies of the texts, since the delivered batch is gone by the time a test looks.
struct Delivery
{
    GameObject* target;
    std::string method;
    std::string text;
    int32_t type;
};
// The receiver is a plain function pointer without a context argument, so it reaches the fixture's
// members through these pointers; they are null outside a test.
std::vector<Delivery>* s_Deliveries = nullptr;
// Messages a receiver sends back while it runs, keyed by the method it received.
std::vector<std::pair<std::string, QueuedNativeMessage>>* s_Replies = nullptr;

bool RecordingReceiver(GameObject& gameObject, const char* methodName, const MessageValue& argument)
{
    const std::string method = methodName;
    // Returning false here is what makes the delivery print that the object has no receiver.
    if (!gameObject.IsActiveInHierarchy() || (method != "OnMessage" && method != "Reply"))
        return false;
    s_Deliveries->push_back({&gameObject, methodName, argument.text, argument.type});
    // A reply's key is compared with the argument text: key login would answer the text login from
    // this thread, key thread:login from a new one.
    for (auto& reply : *s_Replies)
        if (reply.first == "thread:" + argument.text)
        {
            // A plug-in that answers from its own thread while the handler waits for it.
            std::thread sender([&reply] {
                NuvroSendMessage(reply.second.gameObjectName.c_str(), reply.second.methodName.c_str(), reply.second.argument.text.c_str());
            });
            sender.join();
        }
        else if (reply.first == argument.text)
            NuvroSendMessage(reply.second.gameObjectName.c_str(), reply.second.methodName.c_str(), reply.second.argument.text.c_str());
    return true;
}

class NativeMessagesTest : public GameObjectHierarchyTest
{
protected:
    void SetUp() override
    {
        GameObjectHierarchyTest::SetUp();
        s_Deliveries = &m_Deliveries;
        s_Replies = &m_Replies;
        SetNativeMessageReceiver(&RecordingReceiver);
    }
    void TearDown() override
    {
        ClearNativeMessageQueue();
        // The receiver goes before the pointers it dereferences.
        SetNativeMessageReceiver(nullptr);
        s_Deliveries = nullptr;
        s_Replies = nullptr;
        GameObjectHierarchyTest::TearDown();
    }
    // The tag is set before activation, so the object already carries it when it joins the active
    // ones, which are searched tagged first.
    GameObject* MakeActive(const char* name, GameObject* parent = nullptr, uint16_t tag = 0)
    {
        GameObject* gameObject = MakeInactive(name, parent);
        gameObject->SetTagInternal(tag);
        gameObject->Activate();
        return gameObject;
    }
    std::vector<Delivery> m_Deliveries;
    std::vector<std::pair<std::string, QueuedNativeMessage>> m_Replies;
};

TEST_F(NativeMessagesTest, DeliversTheTextToTheNamedMethodInSendingOrder)
{
    GameObject* handler = MakeActive("!URLSchemeHandler");
    NuvroSendMessage("!URLSchemeHandler", "OnMessage", "app://open?id=1");
    NuvroSendMessage("!URLSchemeHandler", "OnMessage", "");
    // A null text is queued as an empty one, hence the third expected entry.
    NuvroSendMessage("!URLSchemeHandler", "OnMessage", nullptr);
    EXPECT_EQ(3u, GetQueuedNativeMessageCount());
    EXPECT_TRUE(m_Deliveries.empty()) << "sending only queues";

    LogCapture capture;
    ProcessNativeMessages();
    ASSERT_EQ(3u, m_Deliveries.size());
    const char* expected[] = {"app://open?id=1", "", ""};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(handler, m_Deliveries[i].target);
        EXPECT_EQ(expected[i], m_Deliveries[i].text);
        EXPECT_EQ(MessageValue::kText, m_Deliveries[i].type);
    }
    EXPECT_EQ("", capture.ConsoleText());
    EXPECT_EQ(0u, GetQueuedNativeMessageCount());
    ProcessNativeMessages();
    EXPECT_EQ(3u, m_Deliveries.size()) << "a delivered message is not delivered again";
}

TEST_F(NativeMessagesTest, MissingObjectsAndReceiversPrintAndTheRestIsDelivered)
{
    MakeActive("Receiver");
    GameObject* inactive = MakeInactive("Sleeping");
    (void)inactive;
    struct Case
    {
        const char* name;
        const char* method;
        const char* console;
    } cases[] = {
        {"Nobody", "OnMessage", "SendMessage: object Nobody not found!\n"},
        {"Sleeping", "OnMessage", "SendMessage: object Sleeping not found!\n"},
        {nullptr, "OnMessage", "SendMessage: object  not found!\n"},
        {"Receiver", "NoSuchMethod", "SendMessage: object Receiver does not have receiver for function NoSuchMethod!\n"},
    };
    // Each round sends a message that fails and then one that succeeds, so a failure must not end
    // the batch. The null name becomes empty, which is why two spaces appear in its expected line.
    for (const Case& c : cases)
    {
        LogCapture capture;
        NuvroSendMessage(c.name, c.method, "x");
        NuvroSendMessage("Receiver", "OnMessage", "after");
        m_Deliveries.clear();
        ProcessNativeMessages();
        EXPECT_EQ(c.console, capture.ConsoleText()) << (c.name ? c.name : "(null)");
        ASSERT_EQ(1u, m_Deliveries.size());
        EXPECT_EQ("after", m_Deliveries[0].text);
    }
}

TEST_F(NativeMessagesTest, FindsTaggedBeforeUntaggedAndEarlierActivatedFirst)
{
    GameObject* untaggedFirst = MakeActive("Twin");
    GameObject* taggedLater = MakeActive("Twin", nullptr, 5);
    GameObject* taggedLast = MakeActive("Twin", nullptr, 5);
    // Both tagged twins beat the untagged one although it was activated first; between the two,
    // the earlier activation wins. Switching off each winner exposes the next.
    EXPECT_EQ(taggedLater, FindActiveGameObjectWithPath("Twin"));
    taggedLater->SetActive(false);
    EXPECT_EQ(taggedLast, FindActiveGameObjectWithPath("Twin"));
    taggedLast->SetActive(false);
    EXPECT_EQ(untaggedFirst, FindActiveGameObjectWithPath("Twin"));
}

TEST_F(NativeMessagesTest, PathsNameChildrenAndALeadingSlashAdmitsOnlyRoots)
{
    GameObject* root = MakeActive("Root");
    GameObject* child = MakeActive("Child", root);
    GameObject* grandChild = MakeActive("Leaf", child);
    GameObject* nestedRootName = MakeActive("Root", grandChild);
    // Child/Leaf matches because a path without a leading slash may start at an object below the
    // root, while /Child may not. Root finds the outer object, activated before the nested one of
    // the same name.
    struct Case
    {
        const char* path;
        GameObject* expected;
    } cases[] = {
        {"Root", root},
        {"/Root", root},
        {"Root/Child", child},
        {"/Root/Child/Leaf", grandChild},
        {"Child/Leaf", grandChild},
        {"/Child", nullptr},
        {"Root/Missing", nullptr},
        {"Root/Child/Leaf/Root", nestedRootName},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindActiveGameObjectWithPath(c.path)) << c.path;
}

TEST_F(NativeMessagesTest, AHandlerThatSendsGetsItsMessageDeliveredInTheSamePassAfterTheQueuedOnes)
{
    MakeActive("Controller");
    QueuedNativeMessage reply;
    reply.gameObjectName = "Controller";
    reply.methodName = "Reply";
    reply.argument.text = "reply";
    m_Replies.push_back({"first", reply});
    NuvroSendMessage("Controller", "OnMessage", "first");
    NuvroSendMessage("Controller", "OnMessage", "second");
    // The pass swaps first and second out of the queue, so the reply sent while first is handled
    // lands in the emptied queue. The loop then takes it as another batch, after second.
    ProcessNativeMessages();
    ASSERT_EQ(3u, m_Deliveries.size());
    EXPECT_EQ("first", m_Deliveries[0].text);
    EXPECT_EQ("second", m_Deliveries[1].text);
    EXPECT_EQ("reply", m_Deliveries[2].text);
    EXPECT_EQ("Reply", m_Deliveries[2].method);
    EXPECT_EQ(0u, GetQueuedNativeMessageCount());
}

TEST_F(NativeMessagesTest, AHandlerWaitingForASendFromAnotherThreadDoesNotBlockIt)
{
    MakeActive("TitleScreenController");
    QueuedNativeMessage reply;
    reply.gameObjectName = "TitleScreenController";
    reply.methodName = "Reply";
    reply.argument.text = "from plug-in";
    m_Replies.push_back({"thread:login", reply});
    NuvroSendMessage("TitleScreenController", "OnMessage", "login");
    // The receiver joins the sending thread before it returns. Were the queue's mutex held during
    // delivery, the sender would wait for it and neither thread could go on.
    ProcessNativeMessages();
    ASSERT_EQ(2u, m_Deliveries.size());
    EXPECT_EQ("from plug-in", m_Deliveries[1].text);
}

// A pass over an empty queue returns without the lock: every send, cleared queue and
// delivered batch must leave the count it reads true.
TEST_F(NativeMessagesTest, EachPassDeliversWhatWasSentSinceTheLastOne)
{
    MakeActive("Controller");
    struct Step
    {
        int sends;
        bool clearFirst;
        size_t deliveredAfter;
    };
    // deliveredAfter is a running total, since m_Deliveries is not cleared between steps: 1, 1,
    // still 1 because the two sends are dropped, then 2, 5 and 5. The step after the clear shows
    // that a new send raises the waiting count again.
    const Step steps[] = {{1, false, 1}, {0, false, 1}, {2, true, 1}, {1, false, 2}, {3, false, 5}, {0, false, 5}};
    for (const Step& step : steps)
    {
        for (int i = 0; i < step.sends; ++i)
            NuvroSendMessage("Controller", "OnMessage", "tick");
        if (step.clearFirst)
            ClearNativeMessageQueue();
        ProcessNativeMessages();
        EXPECT_EQ(step.deliveredAfter, m_Deliveries.size());
        EXPECT_EQ(0u, GetQueuedNativeMessageCount());
    }
}

TEST_F(NativeMessagesTest, SendsFromOtherThreadsAreAllQueued)
{
    MakeActive("BluetoothLEReceiver");
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                NuvroSendMessage("BluetoothLEReceiver", "OnMessage", "scan");
        });
    for (std::thread& sender : senders)
        sender.join();
    // Four threads send 100 messages each. Joining them first means this pass sees all 400; the
    // order between threads is left open.
    ProcessNativeMessages();
    EXPECT_EQ(400u, m_Deliveries.size());
}

TEST_F(NativeMessagesTest, RegistersTheDeliveryInItsPlayerLoopSlot)
{
    RegisterNativeMessageCallbacks();
    EXPECT_EQ(&ProcessNativeMessages, GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPostLateUpdateProcessWebSendMessages]);
    // The slots are shared, so the callback is taken out again for later tests.
    ClearPlayerLoopCallbackSlots();
}
} // namespace
