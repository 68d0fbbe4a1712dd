#pragma once
// A post's body, read here rather than by the library and held to what its road can
// carry: a plain form its values, a multipart post its values and its files up to the
// site's upload limits, a post that no page can take (no live session, or a page that
// needs a login the session has not) what a login form carries. The front server
// (front_config.h) has already held the post to its page's size and read it whole; this
// is the second line, the one that knows the session and each file's own limit.
#include <httplib.h>

#include <string>
#include <vector>

#include "platform/web/site.h"

namespace vok::web {

// What a post may carry on its road.
struct PostRoom {
  long long values = 0;    // a form's values: a plain form's body, a multipart post's other parts
  long long fileEach = 0;  // one file kept for the page; a larger one is refused by its name
  long long total = 0;     // the whole body

  // A post a page may take: a plain form its values, a multipart post its files too.
  static PostRoom forPage(const SiteSettings& site, bool multipart);
  // A post no page will take (it is refused once read): what a login form carries.
  static PostRoom forRefusal();
};

enum class PostOutcome { Read, TooLarge, Broken };

// One part of a multipart post: a value, or a file (kept, or refused for its size).
struct PostPart {
  httplib::MultipartFormData data;
  bool oversize = false;  // a file larger than the site keeps: its content was dropped
};

struct PostBody {
  PostOutcome outcome = PostOutcome::Read;
  httplib::Params values;       // a plain form's values
  std::vector<PostPart> parts;  // a multipart post's parts, in their order
};

PostBody readPost(const httplib::Request& req, const httplib::ContentReader& read, const PostRoom& room);

}  // namespace vok::web
