/*
 * Shows the app's own modal message box. Box is an AlertWindow that owns a dark card look and
 * turns a list of button names into buttons with Return, Escape and letter shortcuts.
 * showMessageBox creates one on the heap and lets the modal manager delete it when it closes. It
 * then maps the window's result back to a zero-based button position for the caller.
 */
#include "KDMessageBox.h"

namespace kd
{
namespace
{
    // The page's card (page/rack/session.css and theme.css).
    const juce::Colour cardBg { 0xff17191c }, cardLine { 0xff3a3e43 }, cardText { 0xffd9dde1 };
    const juce::Colour amberText { 0xffffd9a0 }, amberLo { 0xffe0a23a }, ledRed { 0xffff2a1c };
    const juce::Colour buttonFace { 0xff24272b }, buttonHover { 0xff2e3236 };

    // Restyles the stock alert window in the page's card colours. It overrides the fonts and
    // button height, draws button backgrounds as rounded outlines, and repaints the whole box
    // itself in drawAlertBox.
    class BoxLook final : public juce::LookAndFeel_V4
    {
    public:
        BoxLook()
        {
            setDefaultSansSerifTypefaceName ("Liberation Sans");
            setColour (juce::AlertWindow::backgroundColourId, cardBg);
            setColour (juce::AlertWindow::outlineColourId, cardLine);
            setColour (juce::AlertWindow::textColourId, cardText);
            setColour (juce::TextButton::buttonColourId, buttonFace);
            setColour (juce::TextButton::buttonOnColourId, buttonHover);
            setColour (juce::TextButton::textColourOffId, cardText);
            setColour (juce::TextButton::textColourOnId, amberText);
            setColour (juce::ComboBox::outlineColourId, cardLine);
        }

        juce::Font getAlertWindowTitleFont() override { return withDefaultMetrics (juce::FontOptions (14.0f, juce::Font::bold)); }
        juce::Font getAlertWindowMessageFont() override { return withDefaultMetrics (juce::FontOptions (13.0f)); }
        juce::Font getAlertWindowFont() override { return withDefaultMetrics (juce::FontOptions (12.0f)); }
        juce::Font getTextButtonFont (juce::TextButton&, int) override { return withDefaultMetrics (juce::FontOptions (12.0f, juce::Font::bold)); }
        int getAlertWindowButtonHeight() override { return 26; }

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down) override
        {
            const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
            g.setColour (over || down ? buttonHover : buttonFace);
            g.fillRoundedRectangle (r, 3.0f);
            // The outline shows keyboard focus in amber, while the other buttons keep the card
            // line.
            g.setColour (button.hasKeyboardFocus (false) ? amberLo : cardLine);
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
        }

        // The stock box draws a large icon from outside its top-left corner: here it sits whole
        // in the space the box keeps for it, beside the text.
        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                           juce::TextLayout& textLayout) override
        {
            g.fillAll (cardBg);
            g.setColour (cardLine);
            g.drawRect (alert.getLocalBounds());

            // The text moves 80 pixels right only when an icon is drawn, and a NoIcon box keeps
            // the full text area.
            constexpr int iconSpace = 80; // what the box's layout keeps for an icon
            int textLeft = textArea.getX();
            if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
            {
                const auto box = juce::Rectangle<float> (static_cast<float> (textArea.getX() + 8), static_cast<float> (textArea.getY() + 4), 40.0f, 40.0f);
                const bool warning = type == juce::MessageBoxIconType::WarningIcon;
                juce::Path shape;
                if (warning)
                    shape.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
                else
                    shape.addEllipse (box);
                g.setColour (warning ? ledRed : amberLo);
                g.strokePath (shape.createPathWithRoundedCorners (3.0f), juce::PathStrokeType (2.0f));
                g.setFont (withDefaultMetrics (juce::FontOptions (22.0f, juce::Font::bold)));
                // A warning draws a triangle with "!", lowered 10 pixels toward the wide base.
                // Info draws a circle with "i", and any other icon type a circle with "?".
                const auto mark = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
                g.drawText (mark, box.withTrimmedTop (warning ? 10.0f : 0.0f), juce::Justification::centred, false);
                textLeft += iconSpace;
            }

            g.setColour (cardText);
            textLayout.draw (g, textArea.withLeft (textLeft).toFloat());
        }
    };

    // The look is the box's own, made before the window and gone after it.
    struct WithLook
    {
        BoxLook look;
    };

    // Listing WithLook first among the bases gives that order: bases are built in declaration
    // order and destroyed in reverse, so the window never holds a dangling look.
    class Box final : private WithLook, public juce::AlertWindow
    {
    public:
        Box (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, const juce::StringArray& names)
            : AlertWindow (title, message, icon)
        {
            setLookAndFeel (&look);
            // A button's result is its position + 1: 0 is what the window gives when it closes
            // without one. Return is the first button, Escape the last, and as in the stock box a
            // button answers to its first letter when no button before it took that letter.
            juce::String letters;
            for (int i = 0; i < names.size(); ++i)
            {
                const bool first = i == 0, last = i == names.size() - 1;
                const auto letter = juce::CharacterFunctions::toLowerCase (names[i][0]);
                // Letter shortcuts are given only when there are two or more buttons; they skip
                // empty names (letter 0) and go to the first button with that letter. For Save,
                // Skip, Cancel: Save takes s, Skip gets none, and Cancel takes c.
                const bool ownLetter = names.size() > 1 && letter != 0 && ! letters.containsChar (letter);
                letters += juce::String::charToString (letter);
                // With a single button, that button answers to both Return and Escape.
                addButton (names[i], i + 1, first ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                           last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
                if (ownLetter)
                    getButton (i)->addShortcut (juce::KeyPress (static_cast<int> (letter), 0, 0));
            }
        }
    };
} // namespace

void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                     const juce::StringArray& buttons, std::function<void (int)> answer)
{
    // The box is not deleted here, because the final true passed to enterModalState hands it to
    // the modal manager to delete once it closes.
    auto* box = new Box (icon, title, text, buttons);
    const int count = buttons.size();
    box->enterModalState (true, juce::ModalCallbackFunction::create ([reply = std::move (answer), count] (int result)
    {
        // Closing without a button gives result 0, which answers the last position, count - 1, or
        // 0 when there are no buttons. For OK, Cancel, Cancel's result 2 becomes 1, and a closed
        // window also becomes 1.
        if (reply)
            reply (result > 0 ? result - 1 : juce::jmax (0, count - 1));
    }), true);
}
} // namespace kd
