// The help text shipped inside kivra (the format is in help.h). Lines stay
// within 63 columns so that they fit the help window on an 80-column screen.
#include "frontend/help.h"

namespace kv {

namespace {

constexpr std::string_view kHelpText = R"KVHELP(
@topic 1 Using help
F1 shows help about what you are doing: on the main menu, the
item that is lit; in a screen or a question, that screen.

In a help topic:
  Up, Down, PgUp, PgDn  scroll the text (the mouse wheel too)
  Home, End             the first and the last page
  F1                    the contents: every topic, by title
  Esc                   close the help

In the contents, Enter shows the topic that is lit; typing the
first letters of a title moves to it. Esc from a topic that you
opened from the contents goes back to the contents.

@topic 2 The main menu
Kivra prepares your work offline and does it online in one
unattended call.

The menu bar runs across the second row of the screen. Pick an
item with the arrow keys and Enter, with its highlighted
letter, or with the mouse. Alt and the letter of a menu on the
bar opens that menu; Esc closes a menu again.

  Window         the editor, pictures, programs, About
  Mail           your mail: read, write, send and receive
  Forums         the current forum's messages and requests
  Services       requests for the service's other offerings
  Online         the calls: automated passes and the terminal
  Configuration  hosts, forums, programs, settings, colours
  Help           this help
  Quit           leave Kivra

While the Forums menu is open, the forums of the current host
stand in a window beside it; Tab goes into that window.

Alt-X leaves Kivra at once. Alt-1 starts an external program.
The time stands at the right of the top row; the bottom row
names the keys you can use.

@topic 4 Keys in the editor
  Arrows            move the cursor
  Ctrl-Left/Right   a word left or right
  Home, End         the start and the end of the line
  Ctrl-Home/End     the start and the end of the text
  PgUp, PgDn        a page up or down
  Enter             end the line here
  Backspace         delete to the left; at the start of a line
                    it joins the line to the one above
  Del               delete at the cursor; at the end of a line
                    it joins the next line to it
  Ctrl-Y            delete the line
  Tab               blanks to the next tab stop (every 8)
  Ins               switch between inserting and overwriting

Lines wrap by themselves at the end of a word. The bottom edge
shows where the cursor is, Ins or Ovr, how much of the text
buffer is used and "*" once the text has changed. When the
buffer is full the editor beeps and takes no more; you can
still overwrite and delete. The buffer's size is set in the
general configuration.

@topic 5 Keys in entry forms
  Tab, Down, Enter    the next field
  Shift-Tab, Up       the field before
  Left, Right         move in a text; change a choice
  Space               the next choice; Yes or No
  Y, N                Yes or No
  Ctrl-Y              clear a text
  Ctrl-Enter          accept the whole form
  Esc                 leave the form without changing anything

Enter on the last field accepts the form too. A number must
lie in its range; the error line names the range when it does
not. Nothing is saved until you accept; Esc leaves everything
as it was.

@topic 6 Keys in lists and viewers
  Up, Down        a line (the mouse wheel too)
  PgUp, PgDn      a page
  Home, End       the first and the last line or page
  Left, Right     scroll a wide text sideways
  Enter           choose the item that is lit
  Esc             close

In a list, typing the first letters of an item moves to it. The
mouse chooses an item with a click; on the scroll bar at the
right edge, its end cells scroll a line and the cells beside
the slider a page. The position stands on the bottom edge.

@topic 7 Reading messages
A file of several forum visits or mail retrievals first lists
them: the date, the message numbers, a subject and the count.
Enter opens one, then a message; Esc goes back a level and
leaves the reader from the top.

In the list of messages and in a message:
  Del, D    mark a forum message for deletion, or unmark it;
            the next call deletes the marked messages
  R         reply: the composer gets the message's number
  S         save a copy in the forum's folder (mail: its own)
  U         purge: a copy into the purged messages
  P         print the message
  ]  [      the next and the previous visit (Ctrl-PgDn, PgUp)
In a message:
  N, Enter  the next message     B  the message before
  Up, Down, PgUp, PgDn, Home, End   move in the text

@topic 8 Tagging QuickScan headers
The message headers that the last QuickScan brought in. Tag
the messages you want to read; the next call fetches them.
  Space, Enter, Ins   tag or untag the header that is lit
  +                   tag every header
  -                   clear the tags
  Esc                 done: Kivra asks whether to request the
                      tagged messages
A * marks a message that the next call fetches already.

@item 0 The Window menu
The editor for any text file, the GIF picture viewer, your
external programs and the About box.

@item 6 Editor
Edits a text file of your choice: Kivra asks for its name. See
"Keys in the editor" in the contents for the keys.

@item 7 View GIF
Starts the picture viewer kvgif on a GIF picture. The item can
be chosen only when kvgif stands in Kivra's home folder.

@item 8 EXternals
Lists the external programs you have set up (Configuration,
Externals maintenance) and starts the one you choose. Kivra
steps aside while it runs. Alt-1 does the same from anywhere in
the menu.

@item 9 About
Shows the program's name and version, where its configuration
file is, and how much memory is free.

@item 1 The Mail menu
Your mail with the service: read what arrived, write new
messages, look at what waits to be sent, keep messages in
folders, and exchange mail with the service.

@item 10 Read pending CISMail messages
Reads the mail that the last call brought in. The Mail!
indicator goes off. A click on the Mail! indicator does the
same.

@item 14 Messages stored in folders
Reads a mail folder: the saved received messages, the saved
copies of sent messages, the purged messages, or a folder whose
name you give.

@item 64,65,66 Saved mail folders
Saved Received messages are the ones you filed while reading,
Saved Outbox messages the copies kept of what was sent, Purged
messages the ones you deleted. Each item can be chosen once its
folder exists.

@item 67,63 Manual Selection
Asks for the name of a folder file (.SAV is added when you give
no extension; a name with * or ? lists the matching files to
choose from) and reads it.

@item 11 New message compose
Writes a new mail message. It is sent with the next mail
exchange.

@item 34 Upload a file as mail
Queues a file to be sent to someone as a mail message.

@item 12 View outgoing mail before sending
Shows the mail waiting to be sent; you can change or delete a
message before the next mail exchange. It can be chosen while
mail is waiting.

@item 13 Send/Receive mail online
Calls the service, sends the waiting mail, fetches the new mail
and hangs up. With no mail waiting Kivra asks first.

@item 15 Address Book services
The address book: names and addresses to pick when you write.

@item 2 The Forums menu
The current forum's messages, replies and requests. The forums
of the current host stand in the window beside the menu; Tab
goes into it, Enter makes the forum there current, F2 switches
the forum's Active mark (only active forums are visited by the
automated passes).

In the forum window the first columns mark new messages, a
QuickScan list and work waiting for the next call.

@item 32 Select Forum
Moves into the forum window to choose the current forum. Enter
chooses, Esc keeps the forum you had, F2 switches the Active
mark of the forum that is lit.

@item 16 Read current messages
Reads the messages that the last call captured in the current
forum, visit by visit. In the reader F1 tells its keys.

@item 33 Tag QuickScan list
Goes through the list of message headers that a QuickScan
brought in; the messages you tag are fetched on the next call.
In the list F1 tells its keys.

@item 17 Messages in folders
Reads one of the current forum's folders: saved received
messages, saved copies of sent replies, purged messages, or a
folder whose name you give.

@item 60,61,62 Forum folders
Saved Received messages are the ones you filed while reading,
Saved Outbox messages the copies kept of the replies sent,
Purged messages the ones you deleted. Each item can be chosen
once its folder exists.

@item 18 New message compose
Writes a new message to the current forum; it is posted on the
next call to the forum.

@item 19 View outgoing messages
Shows the replies waiting to be posted in the current forum;
you can change or delete them before the next call.

@item 42 Custom services
Requests of your own for the current forum: message processing,
library scans, and the file of commands run online in it.

@item 44 Custom Message Processing
Sets up message requests for the current forum beyond the
automated pass's own.

@item 72 Custom Library Scans
Sets up scans of the forum's libraries for the next call.

@item 43 Edit Online Process File
Edits the file of commands that the online pass runs in the
current forum.

@item 20 Upload file(s)
The list of files to send to the forum's libraries on the next
call.

@item 21 Download file(s)
Files to fetch from the forum's libraries: pick them from the
short or long library listings, type them in, or edit the list.

@item 37,38 Library listings
Shows the library listings that a scan brought in, short or
long, and lets you mark files to fetch on the next call.

@item 39 Manual input
Type in the library and name of a file to fetch on the next
call.

@item 40 Edit list
Changes or removes the files waiting to be fetched.

@item 22 Pass options settings
What the automated passes do in the current forum: which
messages to fetch, scans, and the like.

@item 23 1st Pass in this forum
Calls the service and runs the 1st automated pass in the
current forum only.

@item 36 2nd Pass in this forum
Calls the service and runs the 2nd automated pass in the
current forum only. It starts only when work waits in it.

@item 50 The Services menu
Requests for the next call outside the forums: What's New and
the service's reports. A mark after an item shows a request
that waits for the next call. F2 on a service item sets the
name of the script that carries it out.

@item 70 What's New This Week
Chooses among the What's New items that the last call brought
in; the ones you choose are fetched on the next call.

@item 71 Update What's New
Asks for the week's What's New list on the next call. Enter
switches the request on and off.

@item 51,52,53,54,55,56,57 Service requests
Each item asks for that service on the next call; Enter
switches the request on and off. F2 names the script that the
call runs for it.

@item 58 Other nonForum service
A service of your own: F2 names the script that runs it, then
Enter switches the request on and off. Without a script the
item cannot be switched on.

@item 3 The Online menu
The calls to the service. Each call runs kvonline, which dials,
logs on, does the work and logs off; when it ends, Kivra reads
back what the call changed.

@item 24 1st Automated Pass
Calls the service and visits every active forum: captures the
new messages, posts your replies, carries out your requests,
and fetches the mail when the host asks for it.

@item 25 2nd Automated Pass
Calls again for the work the 1st pass left: the messages you
tagged, the files you marked, and the like. It starts only when
such work waits.

@item 68 Services only
Calls the service for the service requests alone.

@item 26 Custom pass
Runs a pass file (.SCR) of your own: Kivra asks for its name.

@item 27 Manual terminal
The terminal for working with the service by hand.

@item 46 Auto LogOn
Calls the service, logs on, and hands you the terminal.

@item 47 Manual
The terminal without dialling: you talk to the modem yourself.

@item 35 Profile Setup
Sets up your profile on the service for the way Kivra works.
Kivra asks first.

@item 4 The Configuration menu
The hosts, forums and external programs Kivra knows, the
general settings and the screen's colours.

@item 28 Forums maintenance
Adds, changes and removes the forums of the current host.

@item 29 Hosts maintenance
Adds, changes and removes hosts: the accounts with their phone
numbers, ports and log-on settings. The current host is the one
whose folder Kivra works in.

@item 30 Externals maintenance
Adds, changes and removes the external programs of the Window
menu's EXternals item.

@item 31 General configuration
Folders, the printer, the screen (monochrome, 43 or 50 lines),
sound, the editor's buffer size and the like. A change of the
screen's lines or colours takes effect at once.

@item 45 Colors selection
Chooses the colours of Kivra's screens.

@item 41 Help
Shows the contents of this help.

@item 5 Quit
Leaves Kivra (after asking, when the configuration says so).
Alt-X leaves without asking.
)KVHELP";

}  // namespace

// Gives a view of the literal and copies nothing; the characters last as long as the program, so
// the view may be kept. Its length is taken up to the first zero character, so the text must not
// contain one. HelpTopics parses this text once and keeps copies of the lines, which makes it the
// place to ask for topics.
std::string_view HelpText() { return kHelpText; }

}  // namespace kv
