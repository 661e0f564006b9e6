/* Paper Lantern: small page helpers for the design preview. */
(function () {
  "use strict";

  function markCurrentLink() {
    var links = document.querySelectorAll("#sitemenu a");
    for (var i = 0; i < links.length; i++) {
      links[i].addEventListener("click", function (event) {
        event.preventDefault();
        for (var j = 0; j < links.length; j++) {
          links[j].classList.remove("current");
        }
        this.classList.add("current");
      });
    }
  }

  function showYear() {
    var year = document.getElementById("year");
    if (year) {
      year.textContent = String(new Date().getFullYear());
    }
  }

  document.addEventListener("DOMContentLoaded", function () {
    markCurrentLink();
    showYear();
  });
}());
